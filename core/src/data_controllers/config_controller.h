#pragma once

#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <optional>

namespace brivane {

// The service's configuration entries and the update prompt. At start-up it
// loads the entries, then reads the running build's number a few seconds
// later; that single change of the build number runs the version rule,
// which may open a blocking ("Hard Update App") or a dismissable
// ("Update App") dialog over whatever screen is shown.
class ConfigController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool needUpdate READ needUpdate NOTIFY needUpdateChanged)
    Q_PROPERTY(bool needHardUpdate READ needHardUpdate NOTIFY needHardUpdateChanged)
    Q_PROPERTY(QVariant appCurrentBuildNumber READ appCurrentBuildNumberValue NOTIFY appCurrentBuildNumberChanged)

public:
    static constexpr std::chrono::milliseconds defaultBuildNumberDelay{5000};

    // `buildNumberDelay` is how long after the configuration arrived the
    // build number is read; tests shorten it.
    explicit ConfigController(std::chrono::milliseconds buildNumberDelay = defaultBuildNumberDelay,
                              QObject *parent = nullptr);

    // Starts the start-up sequence (initialise) without waiting for it.
    void onInit() override;
    // The start-up sequence: load the entries, listen to the build number,
    // schedule its reading. Completes when the entries are in.
    QCoro::Task<void> initialise();

    QCoro::Task<void> getConfigs();
    QCoro::Task<void> getCurrentBuildNumber();
    // Listener of appCurrentBuildNumber; the new value itself is not used.
    QCoro::Task<void> handleIntChange(std::optional<qint64> buildNumber);
    // The version rule.
    QCoro::Task<void> checkStatus();
    void showHardUpdate();
    void showUpdate();

    [[nodiscard]] const RecordList<Config> &configs() const { return m_configs; }
    [[nodiscard]] bool needUpdate() const { return m_needUpdate; }
    [[nodiscard]] bool needHardUpdate() const { return m_needHardUpdate; }
    [[nodiscard]] std::optional<qint64> appCurrentBuildNumber() const { return m_appCurrentBuildNumber; }
    [[nodiscard]] std::optional<Config> minimumVersionConfig() const { return m_minimumVersionConfig; }
    [[nodiscard]] std::optional<Config> currentVersionConfig() const { return m_currentVersionConfig; }
    [[nodiscard]] bool isBuildNumberScheduled() const { return m_buildNumberTimer.isActive(); }
    [[nodiscard]] std::chrono::milliseconds buildNumberDelay() const { return m_buildNumberTimer.intervalAsDuration(); }
    // Takes effect for a reading not yet scheduled.
    void setBuildNumberDelay(std::chrono::milliseconds delay) { m_buildNumberTimer.setInterval(delay); }

    void setAppCurrentBuildNumber(std::optional<qint64> buildNumber);

Q_SIGNALS:
    void configsChanged();
    void needUpdateChanged(bool needUpdate);
    void needHardUpdateChanged(bool needHardUpdate);
    void appCurrentBuildNumberChanged(std::optional<qint64> buildNumber);

private:
    [[nodiscard]] QVariant appCurrentBuildNumberValue() const;
    void setNeedUpdate(bool on);
    void setNeedHardUpdate(bool on);

    RecordList<Config> m_configs;
    std::optional<qint64> m_appCurrentBuildNumber;
    bool m_needHardUpdate = false;
    bool m_needUpdate = false;
    std::optional<Config> m_minimumVersionConfig;
    std::optional<Config> m_currentVersionConfig;
    QTimer m_buildNumberTimer;
};

} // namespace brivane
