#include "security/presented_chain.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace brivane {
namespace {

struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(FILE* p) const { std::fclose(p); }
};
using Cert = std::unique_ptr<X509, Free>;

std::string hexPairs(const unsigned char* bytes, unsigned size)
{
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    if (i)
      out += ':';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

std::string subjectOf(X509* cert)
{
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert), 0, XN_FLAG_ONELINE & ~XN_FLAG_SPC_EQ);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

} // namespace

TlsFiles presentedChain(const Settings& settings)
{
  if (!settings.tlsCert.empty())
    return {settings.tlsCert, settings.tlsKey, {}};
  return ensureLocalCertificates(settings.dataDir, settings.tlsNames);
}

ChainAuthority chainAuthority(const std::string& chainFile)
{
  std::unique_ptr<FILE, Free> f(std::fopen(chainFile.c_str(), "rb"));
  if (!f)
    throw std::runtime_error("cannot read " + chainFile);
  Cert last;
  while (X509* next = PEM_read_X509(f.get(), nullptr, nullptr, nullptr))
    last.reset(next);
  ERR_clear_error(); // the end of the file is reported as an error; it is not one
  if (!last)
    throw std::runtime_error(chainFile + " holds no PEM certificate");
  unsigned char* der = nullptr;
  const int length = i2d_X509(last.get(), &der);
  if (length <= 0)
    throw std::runtime_error("cannot encode the last certificate of " + chainFile);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digestSize = 0;
  const bool hashed = EVP_Digest(der, static_cast<std::size_t>(length), digest, &digestSize, EVP_sha256(), nullptr);
  OPENSSL_free(der);
  if (!hashed)
    throw std::runtime_error("cannot hash the last certificate of " + chainFile);
  return {hexPairs(digest, digestSize), subjectOf(last.get())};
}

std::string fingerprintLine(const ChainAuthority& authority)
{
  return "SHA-256 fingerprint: " + authority.fingerprint;
}

} // namespace brivane
