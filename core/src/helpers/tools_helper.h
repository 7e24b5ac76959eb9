#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace brivane {

// Small shared operations: formatting, initials, the build number, the
// download page, exported files and the support e-mail. Stateless. Files
// are fetched through the program's one HTTPS transport.
class Tools
{
public:
    static inline const QString downloadPageUrl = QStringLiteral(BRIVANE_DOWNLOAD_PAGE_URL);
    static inline const QString supportEmailAddress = QStringLiteral(BRIVANE_SUPPORT_EMAIL);

    [[nodiscard]] QString twoDigits(qint64 n) const;
    [[nodiscard]] QString getFormattedDuration(qint64 seconds) const;
    [[nodiscard]] QString customDateFormater(const QDateTime &date, bool withTime) const;
    [[nodiscard]] QString getInitials(const QString &name) const;

    QCoro::Task<std::optional<qint64>> getBuildNumber() const;
    QCoro::Task<void> launchInBrowser() const;
    // `anchor` is where the calling view sits on screen (for the share sheet).
    QCoro::Task<QString> downloadFileToDesiredLocation(QRect anchor, QString fileName, QString address) const;
    QCoro::Task<void> askSupport() const;
    QCoro::Task<std::optional<QVariantMap>> getDeviceInfo() const;
    QCoro::Task<void> _onShare(QRect anchor, QString filePath) const;

    // The mailto address askSupport opens on the desktop.
    [[nodiscard]] static QUrl supportMailtoUrl();
};

} // namespace brivane
