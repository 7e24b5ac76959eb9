// The questions of the tracker in a real window: an interrupted track offered
// back at sign-in, in English and Turkish, and its third answer pressed on
// screen.
#include "app_harness.h"
#include "tracker/track_journal.h"
#include "tracker/track_recovery.h"
#include "data_controllers/core_auth_controller.h"
#include "helpers/shared_preference.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

// Each language row goes through one path: a journal entry is written to disk, the window starts,
// a user signs in, and the offer built from that entry is read and answered. The answer is then
// checked from both ends, the journal being empty and the log having reached the scripted service.
class TestTrackDialogs : public QObject
{
    Q_OBJECT
    AppHarness app;
    // One directory serves both language rows. A row's entry has to be gone by its end, which the
    // journal check in theOfferOnScreen confirms.
    QTemporaryDir data;

    // A track of 2:30 on "Site" left by a program that was killed, and the
    // window signed in as its owner.
    bool openWithInterruptedTrack(const QString &language)
    {
        app.reset({{QStringLiteral("seen"), true}});
        app.platform.paths->tempDir = data.path();
        TrackSnapshot s;
        s.userId = 7;
        s.projectId = 7;
        s.note = QStringLiteral("Landing page");
        s.countedSeconds = 150;
        s.startedAt = QDateTime::currentDateTime().addSecs(-600);
        // The last write is 150 seconds after the start and so 450 seconds ago. Only the 150
        // counted seconds may be offered, not the 600 since the start.
        s.writtenAt = s.startedAt.addSecs(150);
        if (!TrackJournal(data.path() + QStringLiteral("/tracks")).write(s))
            return false;
        // Project 7 gets its name from this answer; the journal entry holds only the id, while the
        // dialog must say "Site".
        app.answer("GET", "/projects/",
                   200,
                   QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 7}, {"name", "Site"}, {"client_id", 1},
                                                              {"status", "Active"}, {"currency_id", 1}}}}});
        app.answer("POST", "/logs", 201,
                   QJsonObject{{"data", QJsonObject{{"id", 501}, {"project_id", 7}, {"second", 150},
                                                    {"date", "2024-01-15"}, {"title", "Landing page"}}}});
        if (!app.startWindow())
            return false;
        if (!QCoro::waitFor(allTranslations().setNewLanguage(language)))
            return false;
        QCoro::waitFor(SharedPreference().setToken(QStringLiteral("Bearer t0k3n")));
        auto user = std::make_shared<UserObject>();
        user->id = 7;
        user->email = QStringLiteral("ada@example.com");
        // The user is set last, when the language and token are already in place for the offer
        // that sign-in brings up.
        Get::find<CoreAuthController>()->setUser(user);
        return true;
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void theOfferOnScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void theOfferOnScreen()
    {
        QFETCH(QString, language);
        QVERIFY(openWithInterruptedTrack(language));
        QQuickItem *content = nullptr;
        // The condition assigns content anew on each poll, so the pointer is the one found on the
        // last try.
        QTRY_VERIFY_WITH_TIMEOUT((content = app.onScreen(QStringLiteral("extraChoiceContent"))) && content->isVisible(),
                                 10000);
        QQuickItem *message = app.onScreen(QStringLiteral("extraChoiceMessage"));
        QVERIFY(message);
        QVERIFY(message->property("text").toString().contains(QStringLiteral("Site")));
        // 150 seconds read as 02:30. The name and the digits are the same in both languages, so
        // one check serves both rows.
        QVERIFY(message->property("text").toString().contains(QStringLiteral("02:30")));
        QVERIFY(app.onScreen(QStringLiteral("dialogExtraChoice"))->isVisible());
        QVERIFY(!app.screenshot(QStringLiteral("track_restore_offer_") + language).isEmpty());

        // The third answer, pressed on screen: the log is stored as it stands.
        QVERIFY(app.clickNamed(QStringLiteral("dialogExtraChoice")));
        QTRY_VERIFY(!app.onScreen(QStringLiteral("extraChoiceContent")));
        QTRY_VERIFY(!TrackJournal(data.path() + QStringLiteral("/tracks")).read(7));
        bool stored = false;
        // Other calls are recorded too, so the whole list is searched for a log post with 150
        // seconds.
        for (const auto &r : app.peer->requests())
            stored = stored || (r.method == "POST" && r.path == "/logs" && r.jsonBody().value("second").toInt() == 150);
        QVERIFY(stored);
    }
};

QTEST_MAIN(TestTrackDialogs)
#include "tst_track_dialogs.moc"
