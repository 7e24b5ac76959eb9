#include "tracker/idle_minutes_setting.h"

#include "state/controller_registry.h"
#include "tracker/idle_watcher.h"
#include "translations.h"

namespace brivane {

namespace {
// The watcher is permanent once the start-up bindings ran; they run before
// any screen, so this finds it whenever a settings page exists.
IdleWatcher *watcher()
{
    return Get::find<IdleWatcher>();
}
} // namespace

IdleMinutesSetting::IdleMinutesSetting(QObject *parent)
    : QObject(parent)
{
    m_input.setText(QString::number(minutes()));
    if (auto *idle = watcher())
        connect(idle, &IdleWatcher::idleMinutesChanged, this, &IdleMinutesSetting::minutesChanged);
    // A new attempt starts without the last one's complaint.
    connect(&m_input, &TextInputController::edited, this, [this] { m_input.setErrorText(QString()); });
}

int IdleMinutesSetting::minutes() const
{
    const auto *idle = watcher();
    return idle ? idle->idleMinutes() : IdleWatcher::kDefaultMinutes;
}

int IdleMinutesSetting::most()
{
    return IdleWatcher::kMostMinutes;
}

bool IdleMinutesSetting::apply()
{
    bool number = false;
    const int typed = m_input.text().trimmed().toInt(&number);
    if (!number || typed < 0 || typed > IdleWatcher::kMostMinutes) {
        m_input.setErrorText(
            allTranslations().text(QStringLiteral("idleMinutesOutOfRange")).arg(0).arg(IdleWatcher::kMostMinutes));
        return false;
    }
    auto *idle = watcher();
    if (!idle)
        return false;
    idle->setIdleMinutes(typed);
    m_input.setText(QString::number(idle->idleMinutes()));
    m_input.setErrorText(QString());
    return idle->idleMinutes() == typed;
}

} // namespace brivane
