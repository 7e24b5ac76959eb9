#pragma once

#include "app_export.h"
#include "global_components/text_input_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The settings' idle-time tile: the minutes the user types, checked against
// the range the tracker accepts, handed to the idle watcher (which keeps
// them in the preferences). A screen builds one; what it shows comes from
// the watcher each time, so a page built again shows the stored value.
class BRIVANE_APP_EXPORT IdleMinutesSetting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brivane::TextInputController *input READ input CONSTANT)
    // The minutes in force; 0: idle detection is off.
    Q_PROPERTY(int minutes READ minutes NOTIFY minutesChanged)
    Q_PROPERTY(int most READ most CONSTANT)

public:
    explicit IdleMinutesSetting(QObject *parent = nullptr);

    [[nodiscard]] TextInputController *input() { return &m_input; }
    [[nodiscard]] int minutes() const;
    [[nodiscard]] static int most();

    // Takes what was typed: true once the watcher holds it; false, with the
    // field's message saying the range, for anything else.
    Q_INVOKABLE bool apply();

Q_SIGNALS:
    void minutesChanged();

private:
    TextInputController m_input;
};

} // namespace brivane
