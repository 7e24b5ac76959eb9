// The tracker's status icon, through the object that owns its menu: what the
// menu shows and does, the close rules with and without a tray, and the
// question before quitting with a running track.
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "tracker/tray_controller.h"
#include "tray_steps.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace brivane;
using namespace brivane::testing;

// Drives a TrayController through its menu actions and a plain QWindow, with no desktop involved:
// the constructor's second argument fixes whether a tray counts as available. A slot first calls
// start(), which sets the tracker pointer, then builds the tray, and only then opens a track, so
// the menu has to follow the tracker's changes.
class TestTray : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    LogPageController *tracker = nullptr;

    void start() { startTrayTracker(f, tracker); }

    void startTrack()
    {
        tracker->setTargetProject(7);
        tracker->startTimer();
    }

    // Sends the window manager's close request; true when the window agreed.
    static bool close(QWindow &window)
    {
        // A QCloseEvent starts out accepted, so the result is false only if something handling it
        // calls ignore(). sendEvent() delivers it synchronously, so the answer is ready on return.
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup()
    {
        // The test object is shared by all slots, so the non-owning pointer is cleared before the
        // fixture goes.
        tracker = nullptr;
        f.tearDown();
    }

    void theMenuDrivesTheTracker()
    {
        start();
        QWindow window;
        TrayController tray(&window, /*trayAvailable=*/false);
        QVERIFY(!tray.pauseContinueAction()->isEnabled());
        QVERIFY(!tray.finishAction()->isEnabled());
        QVERIFY(!tray.statusAction()->isVisible());

        f.peer->expect("POST", "/logs")
            .respond(201, json::envelope(json::log(501, 7, 61, QStringLiteral("2024-01-15"), QString())));
        f.peer->expect("PUT", "/logs/501")
            .respond(200, json::envelope(json::log(501, 7, 65, QStringLiteral("2024-01-15"), QString())));
        startTrack();
        // 65 seconds read as 01:05, and they pass second 61, the duration in the reply to the POST
        // above.
        f.clock.advance(65);
        // The reply arrives through the event loop, so the id is polled for; logObject() may still
        // be null until then.
        QTRY_VERIFY(tracker->logObject() && tracker->logObject()->id == 501);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Site: 01:05"));
        QCOMPARE(tray.toolTip(), QStringLiteral("Site: 01:05"));
        QCOMPARE(tray.pauseContinueAction()->text(), QStringLiteral("Pause"));
        QVERIFY(tray.finishAction()->isEnabled());

        tray.pauseContinueAction()->trigger();
        QVERIFY(!tracker->startTracking());
        QCOMPARE(tray.pauseContinueAction()->text(), QStringLiteral("Continue"));
        tray.pauseContinueAction()->trigger();
        QVERIFY(tracker->startTracking());

        tray.openTrackerAction()->trigger();
        QVERIFY(window.isVisible());
        QCOMPARE(Router::instance().currentPath(), QStringLiteral("/create_log"));

        tray.finishAction()->trigger();
        // startTracking() tells whether time is running, logStartTracking() whether a track is
        // open at all. A pause ends the first, a finish the second, and the finish completes
        // asynchronously.
        QTRY_VERIFY(!tracker->logStartTracking());
        QVERIFY(!tray.finishAction()->isEnabled());
        QVERIFY(!tray.statusAction()->isVisible());
    }

    void closeRules_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("trackOpen");
        QTest::addColumn<bool>("closes");
        QTest::newRow("tray, running track: stays in the tray") << true << true << false;
        QTest::newRow("tray, no track: closes") << true << false << true;
        QTest::newRow("no tray, running track: closes as before") << false << true << true;
    }

    void closeRules()
    {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, trackOpen);
        QFETCH(bool, closes);
        start();
        QWindow window;
        window.show();
        TrayController tray(&window, trayAvailable);
        // The track opens after the tray was built, so the close rule must go by the state at the
        // moment of the close request.
        if (trackOpen)
            startTrack();
        QCOMPARE(close(window), closes);
        if (!closes) {
            QVERIFY(!window.isVisible());
            // Counts the closes that were turned down: 1 here, 2 after the second close below.
            QCOMPARE(tray.keptRunningNotices(), 1);
            tray.showWindowAction()->trigger();
            QVERIFY(window.isVisible());
            QVERIFY(!close(window));
            QCOMPARE(tray.keptRunningNotices(), 2); // the notice itself is shown once
            QVERIFY(f.presenter->dialogs.empty());
        }
    }

    void quittingWithATrackAsks()
    {
        start();
        QWindow window;
        TrayController tray(&window, /*trayAvailable=*/true);
        // Nothing here connects the signal to the application, so a granted quit is only counted
        // and the test runs on.
        QSignalSpy quit(&tray, &TrayController::quitRequested);
        tray.quitAction()->trigger();
        QCOMPARE(quit.size(), 1); // nothing to lose: no question

        startTrack();
        tray.quitAction()->trigger();
        QCOMPARE(quit.size(), 1);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        const auto dialog = f.presenter->dialogs.front();
        QCOMPARE(dialog->title, QStringLiteral("A track is running"));
        QCOMPARE(dialog->confirmText, QStringLiteral("Quit Brivane"));
        QVERIFY(dialog->hasCancel());
        dialog->pressCancel();
        QCOMPARE(quit.size(), 1);
        // The same dialog is pressed twice: cancelling leaves the count at 1, confirming raises it
        // to 2.
        dialog->pressConfirm();
        QCOMPARE(quit.size(), 2);
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
