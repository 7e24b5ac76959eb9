#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace brivane {

// What became of a file download (Tools::downloadFileToDesiredLocation).
struct DownloadOutcome {
    enum class Kind {
        InBrowser, // the system took the address: the browser downloads the file
        NoBrowser, // the system refused the address: nobody downloads it
        Saved,     // fetched into `place` and offered to the share sheet
        Failed,    // `reason` says why
    };
    Kind kind = Kind::Failed;
    // Saved: the file's path; otherwise the address it comes from.
    QString place;
    // Failed: "Can not fetch url", or "Error code: " and the HTTP status.
    QString reason;
};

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
    // True when the system took the download page; otherwise the user is
    // told so and given the address.
    QCoro::Task<bool> launchInBrowser() const;
    // `anchor` is where the calling view sits on screen (for the share sheet).
    // Tells the user nothing: the caller knows what the file is.
    QCoro::Task<DownloadOutcome> downloadFileToDesiredLocation(QRect anchor, QString fileName, QString address) const;
    // True when a mail program took the message: then the thank-you notice;
    // otherwise the user is told so and given the support address.
    QCoro::Task<bool> askSupport() const;
    QCoro::Task<std::optional<QVariantMap>> getDeviceInfo() const;
    QCoro::Task<void> _onShare(QRect anchor, QString filePath) const;

    // The mailto address askSupport opens on the desktop.
    [[nodiscard]] static QUrl supportMailtoUrl();

    // What an action says when the system did not take what it handed over
    // (no browser, no mail program): that it failed, and the address, in a
    // dialog where it can be selected and copied.
    static void showUnopenedAddress(const QString &title, const QString &message, const QString &address);
    // Tells the user what became of a download of `title` (the export of
    // the data, a work log): `inBrowser` (a text with %1 for the address)
    // when the browser downloads it, the file's place when it was saved, the
    // address when nothing took it, the reason when it failed.
    static void showDownloadOutcome(const DownloadOutcome &outcome, const QString &title, const QString &inBrowser);
    // Name of the dialog part that shows the address.
    static inline const QString kAddressPart = QStringLiteral("UnopenedAddressContent");
};

} // namespace brivane
