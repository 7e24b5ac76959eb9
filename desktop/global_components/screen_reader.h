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
// only what the user can act on. A drop-down's open list is told apart: the
// drop-down keeps the keyboard focus while its list is open (and closes the
// list when it loses it), so the page behind that list is made transparent
// to the reader rather than hidden.
class ScreenReader : public QObject, public QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool modalShown READ modalShown NOTIFY modalShownChanged)
    Q_PROPERTY(bool listOpen READ listOpen NOTIFY listOpenChanged)

public:
    static ScreenReader &instance();
    static ScreenReader *create(QQmlEngine *, QJSEngine *);
    ~ScreenReader() override;

    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] bool modalShown() const { return m_dialogs || m_sheets > 0; }
    [[nodiscard]] bool listOpen() const { return m_lists > 0; }

    // A sheet tells when it opens and closes (dialogs are the presenter's),
    // and so does a drop-down's list.
    Q_INVOKABLE void sheetShown(bool shown);
    Q_INVOKABLE void listShown(bool shown);

    void accessibilityActiveChanged(bool active) override;

Q_SIGNALS:
    void activeChanged();
    void modalShownChanged();
    void listOpenChanged();

private:
    explicit ScreenReader(QObject *parent = nullptr);
    void setDialogs(bool open);

    bool m_active = false;
    bool m_dialogs = false;
    int m_sheets = 0;
    int m_lists = 0;
};

} // namespace brivane
