#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

namespace brivane {

// What the window shows of a certificate so that the user can compare it
// with what the service's operator sees (brivane-server prints the same
// fingerprint at start and with --print-fingerprint).
struct CertificateFacts {
    // SHA-256 of the DER encoding, 32 upper-case hex pairs joined by ':'.
    QString fingerprint;
    QString subject;
    QString issuer;
    QDateTime expires;

    [[nodiscard]] static CertificateFacts of(const QSslCertificate &certificate);
    [[nodiscard]] static QString fingerprintOf(const QSslCertificate &certificate);
};

// The certificate authority that vouches for a chain as a service presents
// it: the last certificate of the chain (the local CA of brivane-server, or
// the root an operator put at the end of their file).
[[nodiscard]] std::optional<QSslCertificate> authorityOf(const QList<QSslCertificate> &chain);

// The certificate authorities the user chose to trust, one per service,
// kept in one file that only its owner may read or write. Trusting an
// authority for one service never makes it trusted for another address.
class PinnedAuthorities
{
public:
    explicit PinnedAuthorities(QString filePath);

    // <application data>/trusted-services.json
    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] std::optional<QSslCertificate> pinnedFor(const QUrl &base) const;
    // Writes the file anew (atomically, owner-only); false when it could
    // not be written, in which case nothing was changed.
    [[nodiscard]] bool pin(const QUrl &base, const QSslCertificate &authority);
    [[nodiscard]] bool forget(const QUrl &base);

private:
    [[nodiscard]] QJsonObject read() const;
    [[nodiscard]] bool write(const QJsonObject &services) const;

    QString m_path;
};

} // namespace brivane
