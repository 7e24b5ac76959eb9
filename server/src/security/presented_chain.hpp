#pragma once

#include "security/local_ca.hpp"
#include "settings.hpp"

#include <string>

namespace brivane {

// The certificate chain and key this service presents: the operator's
// (--tls-cert, --tls-key), else the local CA's, made or renewed for
// --tls-name as needed. Throws std::runtime_error when they cannot be made.
[[nodiscard]] TlsFiles presentedChain(const Settings& settings);

// The authority a client pins: the last certificate of the chain the service
// presents. Its fingerprint is the SHA-256 of its DER encoding as 32
// upper-case hex pairs joined by ':', the same text the desktop client shows
// for the chain it receives, so the two can be compared by eye.
struct ChainAuthority {
  std::string fingerprint; // "3A:F0:…"
  std::string subject;     // "O=Brivane local, CN=Brivane local CA"
};
// Throws std::runtime_error when `chainFile` holds no PEM certificate.
[[nodiscard]] ChainAuthority chainAuthority(const std::string& chainFile);

// "SHA-256 fingerprint: <hex>": what --print-fingerprint prints.
[[nodiscard]] std::string fingerprintLine(const ChainAuthority& authority);

} // namespace brivane
