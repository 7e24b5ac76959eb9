/*
 * Formats durations, dates and initials, fetches files, and hands addresses, files and support
 * mails to the system through PlatformServices. A download runs in two steps:
 * downloadFileToDesiredLocation returns a DownloadOutcome without telling the user anything, and
 * showDownloadOutcome turns that value into a notice or dialog. When the system refuses an address
 * or a mail, the paths meet in showUnopenedAddress, which shows the address for copying. Texts
 * come from the shared translations, and notices need a DialogPresenter, which may be absent.
 */
#include "helpers/tools_helper.h"

#include "global_components/dialog_presenter.h"
#include "helpers/logging.h"
#include "platform/platform_services.h"
#include "services/https_transport.h"
#include "translations.h"

#include <QFile>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}


// Device details listed in a support mail, in their order.
const QStringList kAndroidDetails{
    QStringLiteral("version.securityPatch"), QStringLiteral("version.sdkInt"), QStringLiteral("version.release"),
    QStringLiteral("version.previewSdkInt"), QStringLiteral("version.incremental"), QStringLiteral("version.codename"),
    QStringLiteral("version.baseOS"), QStringLiteral("board"), QStringLiteral("bootloader"), QStringLiteral("brand"),
    QStringLiteral("device"), QStringLiteral("display"), QStringLiteral("fingerprint"), QStringLiteral("hardware"),
    QStringLiteral("host"), QStringLiteral("id"), QStringLiteral("manufacturer"), QStringLiteral("model"),
    QStringLiteral("product"), QStringLiteral("supported32BitAbis"), QStringLiteral("supported64BitAbis"),
    QStringLiteral("supportedAbis"), QStringLiteral("tags"), QStringLiteral("type"),
    QStringLiteral("isPhysicalDevice"), QStringLiteral("androidId"), QStringLiteral("systemFeatures")};
// Each name is both the lookup key into the device details and, in upper case, the label in the
// mail. The trailing colons are therefore part of the keys.
const QStringList kIosDetails{
    QStringLiteral("name"), QStringLiteral("systemName"), QStringLiteral("systemVersion"), QStringLiteral("model"),
    QStringLiteral("localizedModel"), QStringLiteral("identifierForVendor"), QStringLiteral("isPhysicalDevice"),
    QStringLiteral("utsname.sysname:"), QStringLiteral("utsname.nodename:"), QStringLiteral("utsname.release:"),
    QStringLiteral("utsname.version:"), QStringLiteral("utsname.machine:")};
} // namespace

// Two is a minimum width: 7 becomes "07", while 123 stays "123".
QString Tools::twoDigits(qint64 n) const
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Minutes are not folded into hours: 3725 seconds give 3725 / 60 = 62 and a remainder of 5, so
// "62:05".
QString Tools::getFormattedDuration(qint64 seconds) const
{
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString Tools::customDateFormater(const QDateTime &date, bool withTime) const
{
    return date.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
}

// Takes the first character of the first two words, with its case unchanged: "jane q doe" gives
// "jq". A run of spaces counts as one separator.
QString Tools::getInitials(const QString &name) const
{
    if (name.isEmpty())
        return {};
    static const QRegularExpression spaces(QStringLiteral(" +"));
    const QStringList parts = name.trimmed().split(spaces);
    QString initials;
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        // A name made only of spaces trims to nothing, and splitting that still yields one empty
        // part, on which front() must not be called.
        if (!parts[i].isEmpty())
            initials += parts[i].front();
    }
    return initials;
}

QCoro::Task<std::optional<qint64>> Tools::getBuildNumber() const
{
    bool ok = false;
    const QString text = PlatformServices::instance().packageInfo().buildNumber();
    // toLongLong ignores surrounding white space, so " 42" would convert; the pattern refuses it.
    // Text that is empty or too large for 64 bits already fails the conversion.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+$"));
    const qint64 value = text.toLongLong(&ok);
    if (!ok || !decimal.match(text).hasMatch())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<bool> Tools::launchInBrowser() const
{
    auto &launcher = PlatformServices::instance().urlLauncher();
    const QUrl url(downloadPageUrl);
    // launch() is tried only when canLaunch() agrees, and a refusal by either one leads to the
    // same dialog.
    if (!launcher.canLaunch(url) || !launcher.launch(url)) {
        qCDebug(lcTools) << "cant open url";
        showUnopenedAddress(tr_("browserNotOpened"), tr_("openAddressYourself"), downloadPageUrl);
        co_return false;
    }
    co_return true;
}

QCoro::Task<DownloadOutcome> Tools::downloadFileToDesiredLocation(QRect anchor, QString fileName, QString address) const
{
    auto &platform = PlatformServices::instance();
    const QString directory = platform.pathProvider().temporaryDirectory();
    const QUrl url(address, QUrl::StrictMode);
    // The address is captured by reference. That holds across the co_awaits below because the
    // parameter is kept in the coroutine frame, and each outcome gets its own copy.
    const auto failed = [&address](QString reason) {
        return DownloadOutcome{DownloadOutcome::Kind::Failed, address, std::move(reason)};
    };
    // A relative address such as "files/a.pdf" is a valid QUrl but has no scheme, so both
    // conditions are needed.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return failed(QStringLiteral("Can not fetch url"));
    if (platform.isDesktop()) {
        // The browser downloads the file: whether the system took the
        // address is all there is to know here.
        const bool taken = platform.urlLauncher().launch(url);
        if (!taken)
            qCInfo(lcTools).noquote() << "no browser took the download address";
        co_return DownloadOutcome{taken ? DownloadOutcome::Kind::InBrowser : DownloadOutcome::Kind::NoBrowser, address, {}};
    }
    // The name comes from the service's address: keep it to one plain file
    // name inside the temporary directory.
    const QString safeName = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    // Cutting at both kinds of slash turns "a/b\c.pdf" into "c.pdf". A name that ends in a slash
    // leaves nothing, and "." and ".." mean directories, so none of these can name the file.
    if (safeName.isEmpty() || safeName == QLatin1String(".") || safeName == QLatin1String(".."))
        co_return failed(QStringLiteral("Can not fetch url"));
    HttpsAnswer answer;
    try {
        answer = co_await HttpsTransport::shared()->send(QNetworkRequest(url), "GET", std::nullopt);
    } catch (const std::exception &error) {
        // What went wrong in the transport goes to the debug log only; the caller gets the same
        // reason as for an unusable address.
        qCDebug(lcTools).noquote() << "download failed:" << error.what();
        co_return failed(QStringLiteral("Can not fetch url"));
    }
    // Only 200 counts as success. An answer with 204, for instance, is reported as "Error code:
    // 204" and no file is written.
    if (answer.status != 200)
        co_return failed(QStringLiteral("Error code: ") + QString::number(answer.status));
    const QString path = directory + QLatin1Char('/') + safeName;
    QFile file(path);
    // Truncate replaces a file left under the same name by an earlier download.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(answer.body) < 0)
        co_return failed(QStringLiteral("Can not fetch url"));
    // Closing flushes the buffered bytes, so the share sheet finds the complete file at this path.
    file.close();
    // Sharing returns no result to look at. Saved therefore means that the file was written and
    // offered, not that the user passed it on.
    co_await _onShare(anchor, path);
    co_return DownloadOutcome{DownloadOutcome::Kind::Saved, path, {}};
}

QCoro::Task<void> Tools::_onShare(QRect anchor, QString filePath) const
{
    co_await PlatformServices::instance().shareSheet().shareFile(
        filePath, allTranslations().text(QStringLiteral("exportedData")), anchor);
}

QCoro::Task<std::optional<QVariantMap>> Tools::getDeviceInfo() const
{
    co_return PlatformServices::instance().deviceInfo().details();
}

QUrl Tools::supportMailtoUrl()
{
    // Only the subject is put into the address; askSupport passes its long body to the mail
    // composer instead.
    const QString subject = QStringLiteral("Brivane ") + allTranslations().text(QStringLiteral("support"));
    // Percent-encode the subject as a whole: spaces become %20, not "+".
    return QUrl(QStringLiteral("mailto:") + supportEmailAddress + QStringLiteral("?subject=") +
                    QString::fromUtf8(QUrl::toPercentEncoding(subject)),
                QUrl::StrictMode);
}

void Tools::showUnopenedAddress(const QString &title, const QString &message, const QString &address)
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = title;
    request->contentComponent = kAddressPart;
    request->contentProperties = {
        {QStringLiteral("message"), message},
        {QStringLiteral("address"), address},
        {QStringLiteral("copyText"), tr_("copyAddress")},
        {QStringLiteral("copiedText"), tr_("addressCopied")},
    };
    request->confirmText = tr_("ok");
    request->analyticsName = QStringLiteral("Address Not Opened");
    request->width = desktopDialogWidth();
    // The presenter is looked up when the button is pressed rather than captured now, so the
    // dialog keeps no pointer to it.
    request->confirm = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    showCommonDialog(std::move(request));
}

void Tools::showDownloadOutcome(const DownloadOutcome &outcome, const QString &title, const QString &inBrowser)
{
    // Without a presenter the two notices are dropped silently. The other two outcomes do not use
    // this pointer and open their dialogs through helper functions.
    auto *presenter = DialogPresenter::instance();
    switch (outcome.kind) {
    case DownloadOutcome::Kind::InBrowser:
        if (presenter)
            presenter->showSnackbar(title, QString(inBrowser).arg(outcome.place), 6000);
        return;
    case DownloadOutcome::Kind::Saved:
        if (presenter)
            presenter->showSnackbar(title, tr_("fileSavedAt").arg(outcome.place), 6000);
        return;
    case DownloadOutcome::Kind::NoBrowser:
        // For this outcome place holds the address that was refused, not a file path.
        showUnopenedAddress(tr_("browserNotOpened"), tr_("openAddressYourself"), outcome.place);
        return;
    case DownloadOutcome::Kind::Failed: {
        MessageDialogOptions options;
        options.width = desktopDialogWidth();
        showMessageDialog(tr_("downloadFailed").arg(outcome.reason), tr_("error"), std::move(options));
        return;
    }
    }
}

QCoro::Task<bool> Tools::askSupport() const
{
    auto &platform = PlatformServices::instance();
    const PlatformKind kind = platform.platform();

    QString device = allTranslations().text(QStringLiteral("deviceInfo")) +
                     QStringLiteral(" \n ------------------------------------- \n\n");
    // Other platforms get the heading and the closing line with no entries between them.
    if (kind == PlatformKind::Android || kind == PlatformKind::IOS) {
        const auto details = co_await getDeviceInfo();
        const QStringList &names = kind == PlatformKind::Android ? kAndroidDetails : kIosDetails;
        for (const auto &name : names) {
            // A missing detail, or no details at all, leaves the value empty but keeps the line,
            // so a mail from the same platform lists the same names in the same order.
            const QString value = details ? details->value(name).toString() : QString();
            device += name.toUpper() + QStringLiteral(" => ") + value + QStringLiteral(" \n");
        }
    }
    device += QStringLiteral("\n\n\n\n\n-------------------------------------");
    const QString body = allTranslations().text(QStringLiteral("supportContent")) +
                         QStringLiteral(" \n\n\n\n\n ------------------------------------- \n ") + device;
    const QString subject = QStringLiteral("Brivane ") + allTranslations().text(QStringLiteral("support"));

    bool taken = false;
    // The desktop opens a mailto address that carries the subject alone; the body built above
    // reaches only the composer used elsewhere.
    if (platform.isDesktop())
        taken = platform.urlLauncher().launch(supportMailtoUrl());
    else
        taken = co_await platform.emailComposer().send(subject, supportEmailAddress, body);

    if (!taken) {
        // Thanking the user for a message no program will send would be a
        // lie: say so and give the address to write to.
        qCInfo(lcTools).noquote() << "no mail program took the support message";
        showUnopenedAddress(tr_("supportFeedback"), tr_("mailNotOpened"), supportEmailAddress);
        co_return false;
    }
    // The thank-you notice is optional: the result is true even when there is no presenter to show
    // it.
    if (auto *presenter = DialogPresenter::instance())
        presenter->showSnackbar(allTranslations().text(QStringLiteral("supportFeedback")),
                                allTranslations().text(QStringLiteral("thanksForContactingUs")), 3000);
    co_return true;
}

} // namespace brivane
