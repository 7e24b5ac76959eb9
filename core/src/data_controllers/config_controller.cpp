/*
 * Loads the service's configuration, reads the running build's number after a delay and compares
 * it with two version entries to decide on an update prompt. The steps are chained: the entries
 * arrive, the listener is connected, the timer starts, and the number it brings in triggers
 * checkStatus through its change signal. The entries must therefore be in before the number is
 * set. Coroutines that touch members after waiting on the service or the build number first check
 * through a QPointer that the controller still exists.
 */
#include "data_controllers/config_controller.h"

#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "helpers/tools_helper.h"
#include "services/first_screen_gate.h"
#include "state/observable.h"
#include "translations.h"

#include <QPointer>
#include <QRegularExpression>

#include <stdexcept>

namespace brivane {

namespace {
const QString kMinimumVersionKey = QStringLiteral("minimum_application_version");
const QString kCurrentVersionKey = QStringLiteral("current_application_version");

QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

// A version entry holds its number as decimal text.
qint64 versionNumber(const Config &config)
{
    // Only a string holding plain digits with an optional sign passes: " 42 " gives 42, while
    // "1.2", an empty text, a JSON number or a value beyond 64 bits throws. checkStatus catches
    // that.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = config.value.isString() ? config.value.toString().trimmed() : QString();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!config.value.isString() || !ok || !decimal.match(text).hasMatch())
        throw std::invalid_argument("version entry \"" + config.key.value_or(QString()).toStdString()
                                    + "\" does not hold a decimal number");
    return number;
}

void openDownloadPage()
{
    // Static because the detached task may still be running after this function has returned.
    static const Tools tools;
    detach(tools.launchInBrowser(), "opening the download page"); // the dialog stays open
}
} // namespace

ConfigController::ConfigController(std::chrono::milliseconds buildNumberDelay, QObject *parent)
    : Controller(parent)
{
    // One reading per start of the timer; nothing here repeats it.
    m_buildNumberTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the delay is part of the contract.
    m_buildNumberTimer.setTimerType(Qt::PreciseTimer);
    m_buildNumberTimer.setInterval(buildNumberDelay);
    connect(&m_buildNumberTimer, &QTimer::timeout, this,
            [this] { detach(getCurrentBuildNumber(), "reading the build number"); });
}

void ConfigController::onInit()
{
    detach(initialise(), "loading the configuration"); // registration must not wait for the service
}

QCoro::Task<void> ConfigController::initialise()
{
    QPointer self(this);
    // The version check is minutes away from mattering; the first screen
    // is not.
    co_await FirstScreenGate::untilOpen();
    if (!self)
        co_return;
    co_await getConfigs();
    if (!self)
        co_return;
    // Connected only after the entries are in, since a number arriving earlier would be compared
    // with nothing and lead to no prompt. Each run of initialise adds another connection, so run
    // it once per controller.
    connect(this, &ConfigController::appCurrentBuildNumberChanged, this,
            [this](std::optional<qint64> buildNumber) { detach(handleIntChange(buildNumber), "the version check"); });
    // Counted from the arrival of the configuration.
    m_buildNumberTimer.start();
    // The base class's part runs last, once the entries are in, and not at all if the controller
    // went away during a wait.
    Controller::onInit();
}

QCoro::Task<void> ConfigController::getConfigs()
{
    QPointer self(this);
    // A failed request counts as an empty list: the old entries go too, and the version check then
    // finds nothing to compare with.
    RecordList<Config> answer = (co_await Api::instance().getConfigs()).valueOr({});
    if (!self)
        co_return; // gone while the service answered
    m_configs = std::move(answer);
    // Reset first, so an entry the service no longer sends does not linger, and so the loop can
    // tell whether a match was already taken. With a repeated key the first entry counts.
    m_minimumVersionConfig.reset();
    m_currentVersionConfig.reset();
    for (const auto &config : m_configs) {
        if (!config || !config->key)
            continue;
        if (!m_minimumVersionConfig && *config->key == kMinimumVersionKey)
            m_minimumVersionConfig = *config;
        if (!m_currentVersionConfig && *config->key == kCurrentVersionKey)
            m_currentVersionConfig = *config;
    }
    Q_EMIT configsChanged();
}

QCoro::Task<void> ConfigController::getCurrentBuildNumber()
{
    static const Tools tools;
    QPointer self(this);
    const std::optional<qint64> buildNumber = co_await tools.getBuildNumber();
    if (self)
        setAppCurrentBuildNumber(buildNumber);
}

void ConfigController::setAppCurrentBuildNumber(std::optional<qint64> buildNumber)
{
    // Only a real change is signalled. If the number could not be read and none was held, nothing
    // is emitted and the version check does not run.
    if (assignIfDifferent(m_appCurrentBuildNumber, buildNumber))
        Q_EMIT appCurrentBuildNumberChanged(m_appCurrentBuildNumber);
}

QCoro::Task<void> ConfigController::handleIntChange(std::optional<qint64>)
{
    co_await checkStatus();
}

// Below the minimum blocks, below the current version only suggests, and an equal number passes.
// With a minimum of 40 and a current version of 45, build 39 gets the hard prompt, 42 the soft one
// and 45 none. A missing entry or build number makes its comparison false.
QCoro::Task<void> ConfigController::checkStatus()
{
    try {
        // The presence tests come first, so versionNumber is not reached without an entry and a
        // build number. If it throws here, both flags keep their earlier values.
        const bool hard = m_minimumVersionConfig && m_appCurrentBuildNumber
                          && *m_appCurrentBuildNumber < versionNumber(*m_minimumVersionConfig);
        setNeedHardUpdate(hard);
        // Returns before the soft rule, so at most one dialog opens per check; needUpdate then
        // keeps the value it had.
        if (hard) {
            showHardUpdate();
            co_return;
        }
        // A malformed current version throws only after the hard flag was set to false, so just
        // the soft prompt is lost.
        const bool soft = m_currentVersionConfig && m_appCurrentBuildNumber
                          && *m_appCurrentBuildNumber < versionNumber(*m_currentVersionConfig);
        setNeedUpdate(soft);
        if (soft)
            showUpdate();
    } catch (const std::exception &error) {
        // A malformed entry is the service's mistake: no prompt at all.
        qCWarning(lcConfig).noquote() << "version check stopped:" << error.what();
    }
}

void ConfigController::showHardUpdate()
{
    auto request = std::make_shared<CommonDialogRequest>();
    // U+FE0F after the warning sign asks for its emoji form.
    request->title = QStringLiteral("\u26A0\uFE0F ") + tr_("needUpdate");
    request->contentText = tr_("youMustUpgrade");
    request->contentProperties = {{QStringLiteral("titleBold"), true},
                                  {QStringLiteral("horizontalAlignment"), QStringLiteral("center")},
                                  {QStringLiteral("maximumLineCount"), 3}};
    request->confirmText = tr_("update");
    request->analyticsName = QStringLiteral("Hard Update App");
    // A free function that captures nothing, so the dialog does not depend on this controller
    // staying alive.
    request->confirm = openDownloadPage;
    request->dismissable = false;
    // No cancel: an unsupported build stays blocked.
    showCommonDialog(std::move(request));
}

void ConfigController::showUpdate()
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("updateTheApp") + QStringLiteral(" \U0001F973");
    request->contentText = tr_("updateNewVersion");
    request->contentProperties = {{QStringLiteral("titleBold"), true},
                                  {QStringLiteral("horizontalAlignment"), QStringLiteral("center")},
                                  {QStringLiteral("maximumLineCount"), 5}};
    request->confirmText = tr_("update");
    request->analyticsName = QStringLiteral("Update App");
    request->confirm = openDownloadPage;
    request->cancelButtonText = tr_("later");
    // Looks the presenter up at the click instead of capturing it, and does nothing if there is
    // none by then.
    request->onCancel = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    // The cancel button is the way to put the update off; a click beside the dialog does not close
    // it.
    request->dismissable = false;
    showCommonDialog(std::move(request));
}

QVariant ConfigController::appCurrentBuildNumberValue() const
{
    // An unknown number becomes an invalid QVariant, which QML reads as undefined, so it cannot be
    // mistaken for build 0.
    return m_appCurrentBuildNumber ? QVariant::fromValue(*m_appCurrentBuildNumber) : QVariant();
}

void ConfigController::setNeedUpdate(bool on)
{
    if (assignIfDifferent(m_needUpdate, on))
        Q_EMIT needUpdateChanged(m_needUpdate);
}

// Setting the flag opens no dialog; checkStatus does that itself, so a repeated check can prompt
// again without a signal here.
void ConfigController::setNeedHardUpdate(bool on)
{
    if (assignIfDifferent(m_needHardUpdate, on))
        Q_EMIT needHardUpdateChanged(m_needHardUpdate);
}

} // namespace brivane
