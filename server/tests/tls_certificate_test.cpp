// The certificate the program presents, seen as a client sees it: the names
// --tls-name adds, the certificate authority a client pins staying the same
// across starts, and --print-fingerprint naming exactly that authority.
#include "server_process.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#ifdef BRIVANE_SERVER_BINARY
namespace brivane::test {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

std::string fileText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// DER bytes of a certificate.
std::string der(X509* cert)
{
  unsigned char* bytes = nullptr;
  const int length = i2d_X509(cert, &bytes);
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
  OPENSSL_free(bytes);
  return out;
}

std::string derOfPemFile(const fs::path& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return {};
  X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  const std::string out = cert ? der(cert) : std::string();
  X509_free(cert);
  return out;
}

// "AB:CD:…" of the SHA-256 of `bytes`, as a person compares them.
std::string sha256Pairs(const std::string& bytes)
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string out;
  char pair[4];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, i ? ":%02X" : "%02X", digest[i]);
    out += pair;
  }
  return out;
}

// What a client connecting to 127.0.0.1:port gets. With `caFile` the chain
// must lead to it and its certificate must name `name` (a client that reached
// the service by that name and pinned that CA), else the handshake fails.
struct Handshake {
  bool ok = false;
  std::string error;
  std::string authorityDer; // the last certificate of the chain received
};
Handshake connectTo(unsigned short port, const std::string& name, const std::string& caFile)
{
  Handshake out;
  try {
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    ssl::context ctx(ssl::context::tls_client);
    if (!caFile.empty()) {
      ctx.load_verify_file(caFile);
      ctx.set_verify_mode(ssl::verify_peer);
    }
    ssl::stream<tcp::socket> stream(std::move(socket), ctx);
    boost::system::error_code notAnAddress;
    net::ip::make_address(name, notAnAddress);
    if (notAnAddress)
      SSL_set_tlsext_host_name(stream.native_handle(), name.c_str());
    stream.set_verify_callback(ssl::host_name_verification(name));
    stream.handshake(ssl::stream_base::client);
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(stream.native_handle());
    if (chain && sk_X509_num(chain) > 0)
      out.authorityDer = der(sk_X509_value(chain, sk_X509_num(chain) - 1));
    out.ok = true;
    boost::system::error_code ignored;
    stream.shutdown(ignored);
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

// The program started on `dir` until it says it listens; stopped (SIGTERM,
// exit status checked) when it goes out of scope.
class Started {
public:
  Started(const fs::path& dir, const std::vector<std::string>& args, bool withLog = false)
  {
    m_process = startServerProgram(dir.string(), args, withLog);
    char line[1024];
    while (m_process.out && std::fgets(line, sizeof line, m_process.out)) {
      unsigned port = 0;
      if (std::sscanf(line, "brivane-server listening on https://127.0.0.1:%u/api", &port) == 1) {
        m_port = static_cast<unsigned short>(port);
        // The line comes just before the program starts serving and handling
        // SIGTERM; one finished handshake shows it does both.
        EXPECT_TRUE(connectTo(m_port, "localhost", {}).ok);
        return;
      }
      m_output += line;
    }
  }
  ~Started()
  {
    if (m_process.pid > 0) {
      ::kill(m_process.pid, SIGTERM);
      int status = 0;
      ::waitpid(m_process.pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    if (m_process.out)
      std::fclose(m_process.out);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  [[nodiscard]] unsigned short port() const { return m_port; }
  [[nodiscard]] const std::string& output() const { return m_output; } // what it wrote before listening

private:
  ServerProcess m_process;
  unsigned short m_port = 0;
  std::string m_output;
};

// The program run to its end: exit status and standard output.
std::pair<int, std::string> runToEnd(const fs::path& dir, const std::vector<std::string>& args)
{
  const ServerProcess p = startServerProgram(dir.string(), args, false);
  if (!p.out)
    return {-1, {}};
  std::string out;
  char buf[1024];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p.out))
    out.append(buf, n);
  std::fclose(p.out);
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& hint)
      : path(fs::temp_directory_path() / ("brivane-" + hint + "-" + std::to_string(::getpid())))
  {
    fs::remove_all(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(TlsNames, NewNamesReissueTheServerCertificateFromTheSameAuthority)
{
  const TempDir dir("tls-names");
  const fs::path tls = dir.path / "tls";
  { const Started first(dir.path, {"--log-level", "warn"}); ASSERT_NE(first.port(), 0) << first.output(); }
  // A client pinned this authority after the first start.
  const fs::path pinned = dir.path / "pinned-ca.pem";
  fs::copy_file(tls / "ca.pem", pinned);
  const std::string pinnedDer = derOfPemFile(pinned);
  ASSERT_FALSE(pinnedDer.empty());
  const std::string firstServerPem = fileText(tls / "server.pem");

  const std::vector<std::string> names{"nas.lan", "192.168.1.20", "2001:db8::5"};
  std::string afterNames;
  {
    const Started withNames(dir.path, {"--log-level", "warn", "--tls-name", "nas.lan", "--tls-name", "192.168.1.20",
                                       "--tls-name", "2001:db8::5"});
    ASSERT_NE(withNames.port(), 0) << withNames.output();
    for (const char* name : {"nas.lan", "192.168.1.20", "2001:db8::5", "localhost", "127.0.0.1"}) {
      const Handshake h = connectTo(withNames.port(), name, pinned.string());
      EXPECT_TRUE(h.ok) << name << ": " << h.error;
      EXPECT_EQ(h.authorityDer, pinnedDer) << name << ": the pinned authority no longer signs the chain";
    }
    EXPECT_FALSE(connectTo(withNames.port(), "other.lan", pinned.string()).ok)
        << "a name never asked for is in the certificate";
    afterNames = fileText(tls / "server.pem");
    EXPECT_NE(afterNames, firstServerPem);
  }

  {
    // The same names, spelled otherwise and in another order: nothing to issue.
    const Started again(dir.path, {"--log-level", "warn", "--tls-name", "2001:DB8:0::5", "--tls-name", "NAS.lan.",
                                   "--tls-name", "192.168.1.20"});
    ASSERT_NE(again.port(), 0) << again.output();
    EXPECT_EQ(fileText(tls / "server.pem"), afterNames) << "an unchanged set of names issued a new certificate";
    EXPECT_TRUE(connectTo(again.port(), "nas.lan", pinned.string()).ok);
  }

  {
    const Started fewer(dir.path, {"--log-level", "warn", "--tls-name", "nas.lan"});
    ASSERT_NE(fewer.port(), 0) << fewer.output();
    EXPECT_TRUE(connectTo(fewer.port(), "nas.lan", pinned.string()).ok);
    EXPECT_FALSE(connectTo(fewer.port(), "192.168.1.20", pinned.string()).ok) << "a dropped name is still named";
    EXPECT_EQ(connectTo(fewer.port(), "nas.lan", pinned.string()).authorityDer, pinnedDer);
  }
  EXPECT_EQ(derOfPemFile(tls / "ca.pem"), pinnedDer);
}

TEST(Fingerprint, PrintedIsThatOfTheServedChainsLastCertificate)
{
  const TempDir dir("fingerprint");
  const auto [status, printed] = runToEnd(dir.path, {"--print-fingerprint", "--tls-name", "nas.lan"});
  ASSERT_EQ(status, 0) << printed;
  const std::string prefix = "SHA-256 fingerprint: ";
  ASSERT_EQ(printed.size(), prefix.size() + 32 * 3 - 1 + 1) << printed;
  ASSERT_EQ(printed.substr(0, prefix.size()), prefix);
  ASSERT_EQ(printed.back(), '\n');
  const std::string fingerprint = printed.substr(prefix.size(), printed.size() - prefix.size() - 1);
  EXPECT_FALSE(fs::exists(dir.path / "brivane.sqlite3")) << "printing the fingerprint opened the database";
  EXPECT_EQ(fs::status(dir.path).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string serverPem = fileText(dir.path / "tls" / "server.pem");

  {
    const Started server(dir.path, {"--log-level", "info", "--tls-name", "nas.lan"}, true);
    ASSERT_NE(server.port(), 0) << server.output();
    // The client computes its text from what it receives, trusting nothing yet.
    const Handshake h = connectTo(server.port(), "nas.lan", {});
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_EQ(sha256Pairs(h.authorityDer), fingerprint);
    EXPECT_NE(server.output().find(prefix + fingerprint), std::string::npos)
        << "the start does not log the fingerprint:\n" << server.output();
    EXPECT_NE(server.output().find("Brivane local CA"), std::string::npos) << server.output();
    EXPECT_EQ(fileText(dir.path / "tls" / "server.pem"), serverPem) << "the start made other certificates";
  }

  // The operator's chain: its last certificate, whatever comes first.
  const TempDir other("fingerprint-own");
  fs::create_directories(other.path);
  fs::copy_file(dir.path / "tls" / "server.pem", other.path / "chain.pem");
  fs::copy_file(dir.path / "tls" / "server-key.pem", other.path / "key.pem");
  const fs::path data = other.path / "data";
  const std::vector<std::string> own{"--tls-cert", (other.path / "chain.pem").string(), "--tls-key",
                                     (other.path / "key.pem").string()};
  std::vector<std::string> args = own;
  args.push_back("--print-fingerprint");
  EXPECT_EQ(runToEnd(data, args), std::make_pair(0, printed));
  EXPECT_FALSE(fs::exists(data / "tls")) << "a local CA was made beside the operator's certificate";
  {
    const Started server(data, own);
    ASSERT_NE(server.port(), 0) << server.output();
    EXPECT_EQ(sha256Pairs(connectTo(server.port(), "nas.lan", {}).authorityDer), fingerprint);
  }

  // A file without a certificate is an error, not an empty line.
  std::ofstream(other.path / "empty.pem") << "not a certificate\n";
  const auto [failed, nothing] = runToEnd(data, {"--print-fingerprint", "--tls-cert",
                                                 (other.path / "empty.pem").string(), "--tls-key",
                                                 (other.path / "key.pem").string()});
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(nothing, "");
}

} // namespace
} // namespace brivane::test
#endif
