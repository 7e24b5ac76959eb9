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
const QStringList kIosDetails{
    QStringLiteral("name"), QStringLiteral("systemName"), QStringLiteral("systemVersion"), QStringLiteral("model"),
    QStringLiteral("localizedModel"), QStringLiteral("identifierForVendor"), QStringLiteral("isPhysicalDevice"),
    QStringLiteral("utsname.sysname:"), QStringLiteral("utsname.nodename:"), QStringLiteral("utsname.release:"),
    QStringLiteral("utsname.version:"), QStringLiteral("utsname.machine:")};
} // namespace

QString Tools::twoDigits(qint64 n) const
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString Tools::getFormattedDuration(qint64 seconds) const
{
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString Tools::customDateFormater(const QDateTime &date, bool withTime) const
{
    return date.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
}

QString Tools::getInitials(const QString &name) const
{
    if (name.isEmpty())
        return {};
    static const QRegularExpression spaces(QStringLiteral(" +"));
    const QStringList parts = name.trimmed().split(spaces);
    QString initials;
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        if (!parts[i].isEmpty())
            initials += parts[i].front();
    }
    return initials;
}

QCoro::Task<std::optional<qint64>> Tools::getBuildNumber() const
{
    bool ok = false;
    const QString text = PlatformServices::instance().packageInfo().buildNumber();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+$"));
    const qint64 value = text.toLongLong(&ok);
    if (!ok || !decimal.match(text).hasMatch())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<void> Tools::launchInBrowser() const
{
    auto &launcher = PlatformServices::instance().urlLauncher();
    const QUrl url(downloadPageUrl);
    if (!launcher.canLaunch(url)) {
        qCDebug(lcTools) << "cant open url";
        co_return;
    }
    launcher.launch(url);
}

QCoro::Task<QString> Tools::downloadFileToDesiredLocation(QRect anchor, QString fileName, QString address) const
{
    auto &platform = PlatformServices::instance();
    const QString directory = platform.pathProvider().temporaryDirectory();
    const QUrl url(address, QUrl::StrictMode);
    if (platform.isDesktop()) {
        // The browser downloads the file; nothing to wait for here.
        if (!url.isValid() || url.scheme().isEmpty())
            co_return QStringLiteral("Can not fetch url");
        platform.urlLauncher().launch(url);
        co_return QString();
    }
    if (!url.isValid() || url.scheme().isEmpty())
        co_return QStringLiteral("Can not fetch url");
    // The name comes from the service's address: keep it to one plain file
    // name inside the temporary directory.
    const QString safeName = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (safeName.isEmpty() || safeName == QLatin1String(".") || safeName == QLatin1String(".."))
        co_return QStringLiteral("Can not fetch url");
    HttpsAnswer answer;
    try {
        answer = co_await HttpsTransport::shared()->send(QNetworkRequest(url), "GET", std::nullopt);
    } catch (const std::exception &error) {
        qCDebug(lcTools).noquote() << "download failed:" << error.what();
        co_return QStringLiteral("Can not fetch url");
    }
    if (answer.status != 200)
        co_return QStringLiteral("Error code: ") + QString::number(answer.status);
    const QString path = directory + QLatin1Char('/') + safeName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(answer.body) < 0)
        co_return QStringLiteral("Can not fetch url");
    file.close();
    co_await _onShare(anchor, path);
    co_return path;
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
    const QString subject = QStringLiteral("Brivane ") + allTranslations().text(QStringLiteral("support"));
    // Percent-encode the subject as a whole: spaces become %20, not "+".
    return QUrl(QStringLiteral("mailto:") + supportEmailAddress + QStringLiteral("?subject=") +
                    QString::fromUtf8(QUrl::toPercentEncoding(subject)),
                QUrl::StrictMode);
}

QCoro::Task<void> Tools::askSupport() const
{
    auto &platform = PlatformServices::instance();
    const PlatformKind kind = platform.platform();

    QString device = allTranslations().text(QStringLiteral("deviceInfo")) +
                     QStringLiteral(" \n ------------------------------------- \n\n");
    if (kind == PlatformKind::Android || kind == PlatformKind::IOS) {
        const auto details = co_await getDeviceInfo();
        const QStringList &names = kind == PlatformKind::Android ? kAndroidDetails : kIosDetails;
        for (const auto &name : names) {
            const QString value = details ? details->value(name).toString() : QString();
            device += name.toUpper() + QStringLiteral(" => ") + value + QStringLiteral(" \n");
        }
    }
    device += QStringLiteral("\n\n\n\n\n-------------------------------------");
    const QString body = allTranslations().text(QStringLiteral("supportContent")) +
                         QStringLiteral(" \n\n\n\n\n ------------------------------------- \n ") + device;
    const QString subject = QStringLiteral("Brivane ") + allTranslations().text(QStringLiteral("support"));

    if (platform.isDesktop())
        platform.urlLauncher().launch(supportMailtoUrl());
    else
        co_await platform.emailComposer().send(subject, supportEmailAddress, body);

    if (auto *presenter = DialogPresenter::instance())
        presenter->showSnackbar(allTranslations().text(QStringLiteral("supportFeedback")),
                                allTranslations().text(QStringLiteral("thanksForContactingUs")), 3000);
}

} // namespace brivane
