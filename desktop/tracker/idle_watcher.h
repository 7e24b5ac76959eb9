#pragma once

#include "app_export.h"
#include "platform/idle_source.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

namespace brivane {

class LogPageController;
class TrackerClock;

// Notices when the user left the computer while the timer ran, and asks on
// their return what to do with that time: keep it, discard it (the counter
// goes back to where the idleness began) or discard it and pause.
//
// It looks at the desktop's idle time on the tracker's own tick (every 5
// seconds, every second while the user is away), so it adds no wake-up of
// its own and does nothing while no track runs.
class BRIVANE_APP_EXPORT IdleWatcher : public Controller
{
    Q_OBJECT
    // After how many minutes without keyboard or mouse the user counts as
    // away; 0 turns the detection off. Kept within 0..kMostMinutes.
    Q_PROPERTY(int idleMinutes READ idleMinutes WRITE setIdleMinutes NOTIFY idleMinutesChanged)
public:
    static constexpr int kDefaultMinutes = 5;
    // Two hours: a longer absence is a day's end, not a pause to ask about.
    static constexpr int kMostMinutes = 120;
    static constexpr qint64 kLookEverySeconds = 5;
    static inline const QString kPreferenceKey = QStringLiteral("idleMinutes");

    // Without a source (null) the desktop's best one is used.
    explicit IdleWatcher(std::unique_ptr<IdleSource> source = IdleSource::create());

    void onInit() override;

    [[nodiscard]] int idleMinutes() const { return m_minutes; }
    void setIdleMinutes(int minutes);
    [[nodiscard]] bool away() const { return m_awaySince.isValid(); }
    [[nodiscard]] bool asking() const { return m_asking; }
    // Seconds of the current absence, as offered to the user.
    [[nodiscard]] qint64 awaySeconds() const { return m_awaySeconds; }

    // The three answers.
    void keep();
    void discard();
    void discardAndPause();
    // The dialog's third button.
    Q_INVOKABLE void chooseExtra() { discardAndPause(); }

Q_SIGNALS:
    void idleMinutesChanged();
    // The question was put to the user.
    void asked(qint64 awaySeconds);

private:
    void onTick();
    void ask();
    void answered();

    std::unique_ptr<IdleSource> m_source;
    TrackerClock &m_clock;
    QPointer<LogPageController> m_tracker;
    int m_minutes = kDefaultMinutes;
    qint64 m_ticks = 0;
    // When the absence began, and the counter at that moment.
    QDateTime m_awaySince;
    qint64 m_countedWhenLeft = 0;
    qint64 m_awaySeconds = 0;
    bool m_asking = false;
};

class BRIVANE_APP_EXPORT IdleWatcherBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
