/*
 * Keeps a private certificate authority and a server certificate signed by it as PEM files under
 * the data directory, and returns their paths. ensureLocalCertificates drives everything: it takes
 * a file lock, loads or creates the CA, then reissues the server certificate if a file is missing,
 * expiry is near or the wanted names have changed. Both kinds of certificate are built by one
 * function and written through a temporary file. OpenSSL and stdio objects are held in
 * unique_ptrs, so an exception at any step releases them.
 */
#include "security/local_ca.hpp"

#include "log.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

namespace brivane {
namespace {

namespace fs = std::filesystem;

// One deleter for all the C handles used here: the overload is picked by pointer type, and
// unique_ptr never calls it with null.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(FILE* p) const { std::fclose(p); }
  void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

constexpr long kCaDays = 3650;
// 825 days is the longest validity macOS accepts for a TLS server certificate.
constexpr long kServerDays = 825;
// With 825 days of validity, a certificate becomes due for replacement from about day 795.
constexpr long kRenewBeforeDays = 30;

// Takes the earliest error in OpenSSL's queue, so call it straight after the OpenSSL call that
// failed.
[[noreturn]] void fail(const std::string& what)
{
  char buf[256] = {0};
  ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
  throw std::runtime_error(what + ": " + buf);
}

Key newKey()
{
  Key key(EVP_EC_gen("P-256"));
  if (!key)
    fail("generating an EC key");
  return key;
}

// The context lets OpenSSL derive values from the certificates themselves: "hash" uses the key of
// `cert`, "keyid" the key identifier of `issuer`. X509_add_ext stores a copy, so `ext` is still
// freed here; -1 appends it at the end.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  if (!ext || !X509_add_ext(cert, ext.get(), -1))
    fail("adding a certificate extension");
}

// `altNames` is the subjectAltName value of a server certificate ("DNS:a,IP:b");
// without any, the certificate is the self-signed CA.
Cert newCertificate(EVP_PKEY* subjectKey, const char* commonName, long days, X509* issuer, EVP_PKEY* issuerKey,
                    const std::string& altNames)
{
  Cert cert(X509_new());
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f; // keep the serial positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Valid from an hour ago, so a client whose clock runs slightly behind does not reject a new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
  // The key has to be set before the extensions, since the subject key identifier is a hash of it.
  X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Brivane local"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Without an issuer the certificate names itself as issuer, which is why its subject is filled
  // in first.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (altNames.empty()) {
    // pathlen:0 lets this CA sign end certificates but no further CAs below it.
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // Copied from the CA's subject key identifier; "always" makes this fail if the CA has none.
    addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers every field and extension set above.
  if (!X509_sign(cert.get(), issuerKey, EVP_sha256()))
    fail("signing a certificate");
  return cert;
}

// Writes via a temporary file and rename so a crash never leaves half a PEM.
template <class WriteFn>
void writePem(const fs::path& path, bool secret, WriteFn write)
{
  const fs::path tmp = path.string() + ".tmp";
  std::unique_ptr<FILE, Free> f(std::fopen(tmp.c_str(), "wb"));
  if (!f)
    throw std::runtime_error("cannot write " + tmp.string());
  // The mode is set while the file is still empty, before any key bytes are written, and the
  // rename keeps it.
  if (secret)
    ::chmod(tmp.c_str(), 0600);
  if (!write(f.get()))
    fail("writing " + path.string());
  // Closing flushes stdio's buffer, so it has to happen before the rename puts the file in place.
  f.reset();
  fs::rename(tmp, path);
}

Key readKey(const fs::path& path)
{
  std::unique_ptr<FILE, Free> f(std::fopen(path.c_str(), "rb"));
  if (!f)
    throw std::runtime_error("cannot read " + path.string());
  Key key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
  if (!key)
    fail("reading " + path.string());
  return key;
}

// Reads only the first certificate in the file; in server.pem that is the server's own, as the CA
// follows it.
Cert readCert(const fs::path& path)
{
  std::unique_ptr<FILE, Free> f(std::fopen(path.c_str(), "rb"));
  if (!f)
    throw std::runtime_error("cannot read " + path.string());
  Cert cert(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
  if (!cert)
    fail("reading " + path.string());
  return cert;
}

// The names a certificate's subjectAltName holds, in the form TlsName uses.
std::set<TlsName> namesOf(X509* cert)
{
  std::set<TlsName> names;
  std::unique_ptr<GENERAL_NAMES, Free> alt(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  for (int i = 0; alt && i < sk_GENERAL_NAME_num(alt.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(alt.get(), i);
    if (name->type == GEN_DNS) {
      const ASN1_IA5STRING* dns = name->d.dNSName;
      names.insert({TlsName::Kind::Dns, std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                                                    static_cast<std::size_t>(ASN1_STRING_length(dns)))});
    } else if (name->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* ip = name->d.iPAddress;
      const int length = ASN1_STRING_length(ip);
      char text[INET6_ADDRSTRLEN] = {0};
      // The address is stored as raw bytes, 4 for IPv4 and 16 for IPv6, and is turned into text
      // for comparison. Other lengths, like other kinds of name, are skipped.
      if ((length == 4 || length == 16) &&
          ::inet_ntop(length == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(ip), text, sizeof text))
        names.insert({TlsName::Kind::Ip, text});
    }
  }
  return names;
}

// With `asSan` the result is a subjectAltName value such as "DNS:a,IP:b"; without it, the bare
// names for the log. An empty set gives an empty string.
std::string joined(const std::set<TlsName>& names, const char* separator, bool asSan)
{
  std::string out;
  for (const TlsName& name : names)
    out += (out.empty() ? "" : separator) + (asSan ? name.san() : name.text);
  return out;
}

// True once the end date is at or before now plus 30 days: 20 days left renews, 40 does not. A
// certificate already expired counts too.
bool expiresSoon(X509* cert)
{
  time_t limit = time(nullptr) + kRenewBeforeDays * 24 * 3600;
  return X509_cmp_time(X509_get0_notAfter(cert), &limit) < 0;
}

// An exclusive lock on a file for as long as it lives. Servers started at
// once on one data directory would otherwise each create a CA of their own,
// and each serve a certificate that the CA file left behind does not sign.
class FileLock {
public:
  // Blocks until the lock is free. O_CLOEXEC keeps a program started later from inheriting the
  // descriptor and holding the lock on.
  explicit FileLock(const fs::path& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
  {
    if (m_fd < 0)
      throw std::runtime_error("cannot open " + path.string());
    while (::flock(m_fd, LOCK_EX) != 0) {
      // A signal may interrupt the wait, which is then retried. On other errors the descriptor is
      // closed by hand, because a throwing constructor never runs the destructor.
      if (errno != EINTR) {
        ::close(m_fd);
        throw std::runtime_error("cannot lock " + path.string());
      }
    }
  }
  ~FileLock() { ::close(m_fd); } // closing releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  int m_fd;
};

} // namespace

// Can be called on every start: files that are still good are reused, so clients that trust the CA
// keep working across server renewals.
TlsFiles ensureLocalCertificates(const std::string& dataDir, const std::vector<TlsName>& extraNames)
{
  if (!fs::exists(dataDir)) {
    // Made here first when only the fingerprint is asked for: as private as a start makes it.
    fs::create_directories(dataDir);
    // create_directories follows the umask, so the owner-only mode is set explicitly.
    fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace);
  }
  const fs::path dir = fs::path(dataDir) / "tls";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path caPem = dir / "ca.pem", caKeyPem = dir / "ca-key.pem";
  const fs::path serverPem = dir / "server.pem", serverKeyPem = dir / "server-key.pem";
  // Held until the files are complete; a server that waited finds them made.
  const FileLock lock(dir / "files.lock");

  Key caKey;
  Cert ca;
  // Both halves are needed: a CA certificate without its key cannot sign, so a missing file
  // replaces the pair.
  if (fs::exists(caPem) && fs::exists(caKeyPem)) {
    caKey = readKey(caKeyPem);
    ca = readCert(caPem);
  } else {
    log::info("tls", "creating a local certificate authority in ", caPem.string());
    caKey = newKey();
    ca = newCertificate(caKey.get(), "Brivane local CA", kCaDays, nullptr, caKey.get(), {});
    writePem(caKeyPem, true, [&](FILE* f) {
      return PEM_write_PrivateKey(f, caKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writePem(caPem, false, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    fs::remove(serverPem); // a certificate of an older CA is useless now
  }

  const std::set<TlsName> names = serverCertificateNames(extraNames);
  bool renew = !fs::exists(serverPem) || !fs::exists(serverKeyPem);
  if (!renew) {
    const Cert current = readCert(serverPem);
    // Sets are compared, so order and repeats in `extraNames` do not matter, but adding or
    // dropping a name forces a new certificate.
    renew = expiresSoon(current.get()) || namesOf(current.get()) != names;
  }
  if (renew) {
    log::info("tls", "issuing a server certificate for ", joined(names, ", ", false));
    // Each renewal gets a fresh key; only the CA key is kept.
    Key key = newKey();
    Cert cert =
        newCertificate(key.get(), "localhost", kServerDays, ca.get(), caKey.get(), joined(names, ",", true));
    writePem(serverKeyPem, true, [&](FILE* f) {
      return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    // The server's certificate comes first and its issuer after it, the order in which a TLS chain
    // file is read.
    writePem(serverPem, false, [&](FILE* f) { return PEM_write_X509(f, cert.get()) && PEM_write_X509(f, ca.get()); });
  }
  return {serverPem.string(), serverKeyPem.string(), caPem.string()};
}

} // namespace brivane
