#pragma once

#include "security/tls_names.hpp"

#include <string>
#include <vector>

namespace brivane {

struct TlsFiles {
  std::string certificateChain; // server certificate followed by the CA
  std::string privateKey;
  std::string caCertificate;    // what clients add to their trust store
};

// Makes sure <dataDir>/tls/ holds a local certificate authority (ca.pem,
// ca-key.pem) and a server certificate for localhost, 127.0.0.1 and ::1 signed
// by it (server.pem, server-key.pem), which also names `extraNames`. Existing
// files are kept; the server certificate is issued anew from the same CA when
// it expires within 30 days or names other names than asked for, so clients
// that trust (or pinned) ca.pem never notice. Throws std::runtime_error on failure.
[[nodiscard]] TlsFiles ensureLocalCertificates(const std::string& dataDir,
                                               const std::vector<TlsName>& extraNames = {});

} // namespace brivane
