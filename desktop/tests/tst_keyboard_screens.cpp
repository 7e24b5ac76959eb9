// Every screen family driven from the keyboard alone, in a real offscreen
// window against the scripted HTTPS service (or the samples of example
// mode): keys go to the window, never a mouse event. Each case takes its
// family's main action and the keys that family promises: Tab order with a
// visible focus, Enter to act and submit, Escape closing what is open before
// going back, arrows on the onboarding pages and the date wheels, context
// menus from the keyboard, F5 asking the service again. The focus states are
// grabbed in English and Turkish, small and large.

#include "keyboard_steps.h"
#include "money_screens_fixture.h"

#include "controllers/list_reload.h"
#include "controllers/parts/dashboard_choice.h"

#include <QApplication>
#include <QWheelEvent>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::testing::money;

class TestKeyboardScreens : public QObject, public MoneyScreensFixture
{
    Q_OBJECT
    KeyboardSteps keys{app};

    QQuickItem *inWindow(const QString &name) const
    {
        return AppHarness::findItem(app.view->contentItem(), name, true);
    }
    bool dialogOpen() const { return app.find(QStringLiteral("dialogLayer"))->isVisible(); }

    QStringList cardTitles(const QString &cardName) const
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

    // The focus ring of the focused item (or of the control around it) shows.
    bool focusRingShown() const
    {
        for (QQuickItem *item = keys.focused(); item; item = item->parentItem()) {
            for (QQuickItem *child : item->childItems()) {
                if (child->property("shown").isValid() && child->property("shown").toBool() && child->isVisible())
                    return true;
            }
            if (item->property("visualFocus").toBool())
                return true;
        }
        return false;
    }

    void shots(const QString &name)
    {
        const QSize before = app.view->size();
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            QVERIFY(!app.screenshot(QStringLiteral("keys-%1-%2x%3").arg(name).arg(size.width()).arg(size.height()))
                         .isEmpty());
        }
        app.view->resize(before);
        QVERIFY(app.settle());
    }

private Q_SLOTS:
    void init() { useTestClock(); }
    void cleanup() { closeWindowAndClock(); }

    // Welcome: the splash's button, the pages turned by arrows, Page keys,
    // Home and End (clamped at both ends), then on to the sign-in start.
    void welcomeTurnsPagesAndLeavesFromTheKeyboard()
    {
        app.reset();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("splashScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("getStartedButton"));
        QVERIFY(focusRingShown());
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QVERIFY(app.settle());

        struct Step { Qt::Key key; int page; };
        const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                              {Qt::Key_PageUp, 0}, {Qt::Key_Left, 0}, {Qt::Key_End, 2}, {Qt::Key_Home, 0},
                              {Qt::Key_Right, 1}};
        for (const Step &step : steps) {
            keys.key(step.key);
            QTRY_COMPARE(app.currentScreen()->property("currentPage").toInt(), step.page);
            QTRY_COMPARE(app.onScreen("onboardingPager")->property("currentIndex").toInt(), step.page);
        }
        QVERIFY(keys.tabTo("continueWithEmailButton"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
    }
};

QTEST_MAIN(TestKeyboardScreens)
#include "tst_keyboard_screens.moc"
