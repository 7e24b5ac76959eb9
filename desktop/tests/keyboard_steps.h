#pragma once

// Driving the window the way a keyboard user does: keys sent to the window
// only, never a mouse event, and the focus read back from the window. A
// step that cannot reach its target says what had the focus instead.

#include "app_harness.h"

#include <QQuickItem>
#include <QTest>

namespace brivane::testing {

struct KeyboardSteps {
    AppHarness &app;

    [[nodiscard]] QQuickItem *focused() const { return app.view->activeFocusItem(); }

    // True when the focus is on `name` or on something inside it.
    [[nodiscard]] bool focusIn(const QString &name) const
    {
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            if (item->objectName() == name)
                return true;
        }
        return false;
    }

    [[nodiscard]] QString focusPath() const
    {
        QStringList names;
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                names.append(item->objectName());
        }
        return names.isEmpty() ? QStringLiteral("<nothing named>") : names.join(QLatin1String(" < "));
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(app.view.get(), key, modifiers);
    }

    void typeText(const QString &text) const
    {
        for (const QChar ch : text)
            QTest::keyClick(app.view.get(), ch.toLatin1());
    }

    // Tab (or Shift+Tab) until the focus is in `name`; at most `most` presses.
    bool tabTo(const QString &name, bool forward = true, int most = 60) const
    {
        for (int i = 0; i < most; ++i) {
            if (focusIn(name))
                return true;
            key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (qEnvironmentVariableIsSet("BRIVANE_TRACE_TAB"))
                qWarning().noquote() << "tab:" << focusPath();
        }
        if (focusIn(name))
            return true;
        qWarning().noquote() << "could not tab to" << name << "- the focus is on" << focusPath();
        return false;
    }
};

} // namespace brivane::testing
