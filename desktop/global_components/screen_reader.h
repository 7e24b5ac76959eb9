#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brivane {

// What the window tells a screen reader about modality: whether a reader
// (the platform's accessibility bridge) is listening, and whether a dialog
// or a sheet is open over the page. While both hold, the root view shows
// the page as a still picture and hides the page itself, so the tree holds
// only what the user can act on.
class ScreenReader : public QObject, public QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool modalShown READ modalShown NOTIFY modalShownChanged)

public:
    static ScreenReader &instance();
    static ScreenReader *create(QQmlEngine *, QJSEngine *);
    ~ScreenReader() override;

    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] bool modalShown() const { return m_dialogs || m_sheets > 0; }

    // A sheet tells when it opens and closes (dialogs are the presenter's).
    Q_INVOKABLE void sheetShown(bool shown);

    void accessibilityActiveChanged(bool active) override;

Q_SIGNALS:
    void activeChanged();
    void modalShownChanged();

private:
    explicit ScreenReader(QObject *parent = nullptr);
    void setDialogs(bool open);

    bool m_active = false;
    bool m_dialogs = false;
    int m_sheets = 0;
};

} // namespace brivane
