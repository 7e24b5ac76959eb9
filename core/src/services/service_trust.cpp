/*
 * Keeps the certificate authority trusted for each service address in a JSON file shaped
 * {"services": {address: {fingerprint, pem}}}. Nothing is cached: a lookup or change reads the
 * file again, and pin and forget hand the whole altered object to write. The fingerprint that pin
 * stores and the one pinnedFor recomputes come from the same function, so changing its text form
 * would make entries already on disk stop matching.
 */
#include "services/service_trust.h"

#include "helpers/logging.h"
#include "platform/platform_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace brivane {

namespace {
const QString kServices = QStringLiteral("services");
const QString kPem = QStringLiteral("pem");
const QString kFingerprint = QStringLiteral("fingerprint");

QString key(const QUrl &base)
{
    return base.adjusted(QUrl::StripTrailingSlash).toString(QUrl::FullyEncoded);
}

QString names(const QSslCertificate &certificate, bool issuer)
{
    const QString text = issuer ? certificate.issuerDisplayName() : certificate.subjectDisplayName();
    return text.isEmpty() ? QStringLiteral("—") : text;
}
} // namespace

QString CertificateFacts::fingerprintOf(const QSslCertificate &certificate)
{
    const QByteArray digest = QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
    // Bytes 0a ff become "0A:FF". pinnedFor compares this text exactly, so case and separator
    // matter.
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

CertificateFacts CertificateFacts::of(const QSslCertificate &certificate)
{
    return CertificateFacts{fingerprintOf(certificate), names(certificate, false), names(certificate, true),
                            certificate.expiryDate()};
}

std::optional<QSslCertificate> authorityOf(const QList<QSslCertificate> &chain)
{
    // QList::last() must not be called on an empty list, which is what a connection without a
    // certificate leaves.
    if (chain.isEmpty())
        return std::nullopt;
    return chain.last();
}

PinnedAuthorities::PinnedAuthorities(QString filePath)
    : m_path(std::move(filePath))
{
}

QString PinnedAuthorities::defaultPath()
{
    return PlatformServices::instance().pathProvider().applicationDataDirectory()
           + QStringLiteral("/trusted-services.json");
}

QJsonObject PinnedAuthorities::read() const
{
    QFile file(m_path);
    // A file that does not exist yet counts as no entries, without a warning; only content that is
    // not a JSON object is logged.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qCWarning(lcApi).noquote() << "The trusted services file could not be read; no service is trusted from it:"
                                   << m_path;
        return {};
    }
    return document.object().value(kServices).toObject();
}

std::optional<QSslCertificate> PinnedAuthorities::pinnedFor(const QUrl &base) const
{
    // An address without an entry gives an empty object here, so its PEM text is empty and the
    // next check ends the lookup.
    const QJsonObject entry = read().value(key(base)).toObject();
    // Most services are trusted through the system's authorities and have no
    // entry: reading a certificate loads the TLS libraries, which a program
    // that never reaches its service does not need.
    if (entry.value(kPem).toString().isEmpty())
        return std::nullopt;
    const QList<QSslCertificate> found =
        QSslCertificate::fromData(entry.value(kPem).toString().toLatin1(), QSsl::Pem);
    if (found.isEmpty())
        return std::nullopt;
    // The fingerprint beside the certificate is what the user compared: a
    // file edited so that the two differ trusts nothing.
    if (CertificateFacts::fingerprintOf(found.first()) != entry.value(kFingerprint).toString())
        return std::nullopt;
    return found.first();
}

bool PinnedAuthorities::pin(const QUrl &base, const QSslCertificate &authority)
{
    QJsonObject services = read();
    // An existing entry under the same key is replaced, so a service has one authority at a time.
    services.insert(key(base), QJsonObject{{kFingerprint, CertificateFacts::fingerprintOf(authority)},
                                           {kPem, QString::fromLatin1(authority.toPem())}});
    return write(services);
}

bool PinnedAuthorities::forget(const QUrl &base)
{
    QJsonObject services = read();
    // Nothing to forget counts as success and leaves the file untouched.
    if (!services.contains(key(base)))
        return true;
    services.remove(key(base));
    return write(services);
}

bool PinnedAuthorities::write(const QJsonObject &services) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failure
    // before that leaves the old entries in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only before anything is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{kServices, services}}).toJson());
    // Also fails when the write above did, which is why that result is not checked separately.
    if (!file.commit()) {
        qCWarning(lcApi).noquote() << "The trusted services file could not be written:" << m_path;
        return false;
    }
    return true;
}

} // namespace brivane
