// The settings' idle-time tile in a real offscreen window, signed in against
// the scripted HTTPS service: the minutes typed reach the idle watcher and
// the preferences, a page built again and a program started again show
// them, 0 turns the question off, and a number outside the range is refused
// with the range said.

#include "router/route_names.h"
#include "settings_test_support.h"
#include "tracker/idle_watcher.h"

using namespace brivane;
using namespace brivane::testing;

class TestIdleMinutesTile : public QObject
{
    Q_OBJECT
    AppHarness app;

    IdleWatcher *watcher() { return Get::find<IdleWatcher>(); }
    QQuickItem *input() { return app.find(QStringLiteral("textField"), app.onScreen("idleMinutesField")); }
    QString shown() { return textOf(input()); }
    QString message() { return textOf(app.find(QStringLiteral("errorText"), app.onScreen("idleMinutesField"))); }
    QString state() { return textOf(app.onScreen("idleMinutesState")); }
    QVariant stored() { return app.platform.preferences->map.value(IdleWatcher::kPreferenceKey); }
    QString rangeMessage() { return tr_("idleMinutesOutOfRange").arg(0).arg(IdleWatcher::kMostMinutes); }

    // Types the minutes into the field and presses Enter there.
    bool enter(const QString &minutes)
    {
        if (!app.reveal(app.onScreen("idleMinutesTile")) || !app.type("idleMinutesField", minutes))
            return false;
        QTest::keyClick(app.view.get(), Qt::Key_Return);
        return true;
    }

    bool openSettingsWith(const QVariantMap &preferences = {})
    {
        return startSignedIn(app, Routes::settings, {}, preferences) && watcher()
            && app.screenName() == QStringLiteral("settingsScreen");
    }

private Q_SLOTS:
    void cleanup()
    {
        settleNetwork(app);
        app.tearDown();
    }

    // Set with the keyboard alone, kept in the preferences, shown again by
    // a page built anew; 0 turns the question off and says so.
    void setKeptAndTurnedOff()
    {
        QVERIFY(openSettingsWith());
        QCOMPARE(shown(), QString::number(IdleWatcher::kDefaultMinutes));
        QCOMPARE(state(), tr_("idleMinutesOn").arg(IdleWatcher::kDefaultMinutes));

        QVERIFY(enter(QStringLiteral("15")));
        QTRY_COMPARE(watcher()->idleMinutes(), 15);
        QCOMPARE(stored().toInt(), 15);
        QTRY_COMPARE(state(), tr_("idleMinutesOn").arg(15));
        QVERIFY(message().isEmpty());

        // Away from the page and back: the new page shows what is in force.
        Router::instance().replaceAll(Routes::suggestFeatureList);
        QTRY_VERIFY(app.screenName() != QStringLiteral("settingsScreen"));
        Router::instance().replaceAll(Routes::settings);
        QTRY_COMPARE(app.screenName(), QStringLiteral("settingsScreen"));
        QVERIFY(app.settle());
        QCOMPARE(shown(), QStringLiteral("15"));

        // Typed, then Tab to the save button and Return: no mouse needed.
        QVERIFY(app.reveal(app.onScreen("idleMinutesTile")) && app.type("idleMinutesField", QStringLiteral("0")));
        QTest::keyClick(app.view.get(), Qt::Key_Tab);
        QTRY_VERIFY(app.onScreen("idleMinutesSave")->hasActiveFocus()
                    || app.find("customButton", app.onScreen("idleMinutesSave"))->hasActiveFocus());
        QTest::keyClick(app.view.get(), Qt::Key_Return);
        QTRY_COMPARE(watcher()->idleMinutes(), 0);
        QCOMPARE(stored().toInt(), 0);
        QTRY_COMPARE(state(), tr_("idleMinutesOff"));
    }

    // What an earlier run stored is what the next start shows and uses.
    void aNewStartShowsTheStoredMinutes()
    {
        QVERIFY(openSettingsWith({{IdleWatcher::kPreferenceKey, 42}}));
        QCOMPARE(watcher()->idleMinutes(), 42);
        QCOMPARE(shown(), QStringLiteral("42"));
        QCOMPARE(state(), tr_("idleMinutesOn").arg(42));
    }

    // Outside 0..most: refused with the range under the field, nothing
    // changed or stored; typing again clears the message.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("one past the most") << QString::number(IdleWatcher::kMostMinutes + 1);
        QTest::newRow("far too many") << QStringLiteral("9999");
        QTest::newRow("nothing") << QString();
    }
    void outOfRangeIsRefused()
    {
        QFETCH(QString, typed);
        QVERIFY(openSettingsWith({{IdleWatcher::kPreferenceKey, 20}}));
        QVERIFY(enter(typed));
        QTRY_COMPARE(message(), rangeMessage());
        QVERIFY(message().contains(QString::number(IdleWatcher::kMostMinutes)));
        QCOMPARE(watcher()->idleMinutes(), 20);
        QCOMPARE(stored().toInt(), 20);
        QCOMPARE(state(), tr_("idleMinutesOn").arg(20));

        // The most itself is accepted, and the message goes.
        QVERIFY(enter(QString::number(IdleWatcher::kMostMinutes)));
        QTRY_COMPARE(watcher()->idleMinutes(), IdleWatcher::kMostMinutes);
        QVERIFY(message().isEmpty());
    }

    // The tile as a user sees it, with the range message showing, in both
    // languages on a small and a large window.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString language : {"en", "tr"}) {
            QTest::addRow("%s small", qPrintable(language)) << language << QSize(800, 600);
            QTest::addRow("%s large", qPrintable(language)) << language << QSize(1600, 1000);
        }
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QVERIFY(openSettingsWith());
        app.view->resize(size);
        if (language != QLatin1String("en"))
            QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
        QVERIFY(enter(QStringLiteral("500")));
        QTRY_COMPARE(message(), rangeMessage());
        // The state line last: its tile, the message included, above it.
        QVERIFY(app.reveal(app.onScreen("idleMinutesState")));
        const QString name = QStringLiteral("idle-minutes-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        QVERIFY(!app.screenshot(name).isEmpty());
    }
};

QTEST_MAIN(TestIdleMinutesTile)
#include "tst_idle_minutes_tile.moc"
