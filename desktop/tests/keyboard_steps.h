#pragma once

// Driving the window the way a keyboard user does: keys sent to the window
// only, never a mouse event, and the focus read back from the window. A
// step that cannot reach its target says what had the focus instead.

#include "app_harness.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

namespace brivane::testing {

struct KeyboardSteps {
    AppHarness &app;

    // The titles of the shown cards of that name on the current screen, top
    // to bottom: what a user reads down the list.
    [[nodiscard]] QStringList cardTitles(const QString &cardName) const
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), cardName))
            if (card->isVisible())
                shown.append(card);
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList out;
        for (QQuickItem *card : shown)
            out.append(card->property("title").toString());
        return out;
    }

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

    // The focus ring of the focused item (drawn inside it, or in its
    // background) or of the control around it shows.
    static bool ringIn(QQuickItem *item, int depth)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->property("shown").toBool() && child->isVisible() && child->property("border").isValid())
                return true;
            if (depth > 0 && ringIn(child, depth - 1))
                return true;
        }
        return false;
    }
    bool focusRingShown() const
    {
        QQuickItem *focus = focused();
        if (focus && ringIn(focus, 2))
            return true;
        for (QQuickItem *item = focus; item; item = item->parentItem()) {
            if (ringIn(item, 0))
                return true;
        }
        return false;
    }

    // Shown and no longer fading in.
    static bool fullyShown(QQuickItem *item)
    {
        if (!item || !item->isVisible())
            return false;
        for (QQuickItem *up = item; up; up = up->parentItem()) {
            if (up->opacity() < 1.0)
                return false;
        }
        return true;
    }

    // The entries of the open context menu (none while it is closed).
    QStringList menuEntries() const
    {
        QStringList out;
        for (const char *name : {"menuOpen", "menuEdit", "menuDelete", "menuFinish", "menuPauseTrack",
                                 "menuFinishTrack", "menuOpenTracker", "menuReapply", "menuDismiss"}) {
            if (AppHarness::findItem(app.view->contentItem(), QLatin1String(name), true))
                out.append(QLatin1String(name));
        }
        return out;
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
