// Billing through the real window against a real brivane-server: a project
// made with a rounding rule and "not billable by default", one of its work
// logs marked billable on its card, and both read back after signing out
// and in again, in English and in Turkish.

#include "app_harness.h"
#include "data_controllers/billing_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "journey_steps.h"
#include "local_service.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

// Drives one billing story through the window and a locally started service, then compares what
// the screen shows with what the service answers. The test slots run in declaration order and
// build on each other: the first leaves the new project's id, the second the id of its work log,
// and the third signs out and in again and expects both choices back. Window, service and account
// are set up once for the whole run, so state carries over between slots. The helpers find items
// afresh at each call, which lets the retrying checks poll them while screens change.
class TestBillingJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    JourneySteps steps{app, {}};
    static constexpr const char *kEmail = "billing.journey@example.org";
    static constexpr const char *kPassword = "secret-pass-1";
    // Zero means not made yet. Later slots still run after an earlier one fails, so they check
    // these ids before using them.
    qint64 projectId = 0;
    qint64 logId = 0;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return JourneySteps::t(key); }

    // A drop-down below the window's edge is scrolled to first, as a user would.
    bool choose(const char *dropdown, const QString &item)
    {
        // The choice is tried only when scrolling to the drop-down succeeded.
        return app.reveal(app.onScreen(QLatin1String(dropdown))) && app.choose(QLatin1String(dropdown), item);
    }

    QString shownIn(const char *dropdown)
    {
        QQuickItem *box = app.find(QStringLiteral("dropdown"), app.onScreen(QLatin1String(dropdown)));
        // A missing drop-down gives a readable text instead of a null access, so a failed
        // comparison names it, as in "<no projectBillableChoice>".
        return box ? box->property("displayText").toString() : QStringLiteral("<no %1>").arg(QLatin1String(dropdown));
    }

    // What the service holds, read past every cache of the program.
    BillingChoices stored()
    {
        // Blocks until the answer arrives. A failed request gives empty lists, so callers compare
        // the size before they take front().
        const ApiResult<BillingChoices> answer = QCoro::waitFor(Api::instance().getBilling());
        return answer.ok() ? answer.value() : BillingChoices{};
    }

    void useLanguage(const char *code)
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QString::fromLatin1(code))));
        QVERIFY(app.settle());
    }

    // Takes the log card found on screen, which is enough because this journey makes a single log.
    // Null while the card or its mark is absent, so it can also be polled to learn when the tab
    // has loaded.
    QQuickItem *logMark()
    {
        QQuickItem *card = app.onScreen(QStringLiteral("logHistoryCard"));
        return card ? app.find(QStringLiteral("logBillableToggle"), card) : nullptr;
    }

    QString logMarkText()
    {
        QQuickItem *mark = logMark();
        QQuickItem *text = mark ? app.find(QStringLiteral("logBillableText"), mark) : nullptr;
        return text ? text->property("text").toString() : QStringLiteral("<no mark>");
    }

    // Needs projectId to be set. Ends only once the log's mark exists, so callers can read or
    // click it directly.
    void openLogsTab()
    {
        router().push(QStringLiteral("/project_detail"), {{QStringLiteral("project_id"), QString::number(projectId)}});
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectDetailScreen"));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        QVERIFY(app.settle());
        QVERIFY(app.clickNamed(QStringLiteral("projectTab1")));
        QTRY_VERIFY(logMark());
        QVERIFY(app.settle());
    }

    void openEditForm()
    {
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QString::number(projectId)}});
        QTRY_COMPARE(app.screenName(), QStringLiteral("editProjectScreen"));
        QTRY_VERIFY(app.onScreen(QStringLiteral("projectRoundingModeChoice")));
        QVERIFY(app.settle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        // With "seen" false the window opens on the sign-in side of the program rather than the
        // introduction, which is where the account is made.
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        steps.signUp(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the service it talks to is still running.
        app.tearDown();
        // This slot also runs when initTestCase failed, possibly before the service was up, so
        // only a live process is stopped.
        if (service.process.state() != QProcess::NotRunning)
            QVERIFY(service.stop());
    }

    void aProjectIsMadeWithItsRoundingRule()
    {
        steps.addClientFromDashboard(QStringLiteral("Grace Hopper"));
        router().push(QStringLiteral("/create_project"));
        steps.fillHourlyProject(QStringLiteral("Compiler"), QStringLiteral("Grace Hopper"), QStringLiteral("80"));
        // Takes the first currency the drop-down offers, so the test depends on no particular one.
        const QString symbol =
            app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("model").toStringList().value(0);
        QVERIFY(app.choose("projectCurrencyChoice", symbol));
        // A new project starts billing every minute, billable.
        QCOMPARE(shownIn("projectRoundingModeChoice"), t("roundingNone"));
        QCOMPARE(shownIn("projectBillableChoice"), t("billable"));
        QVERIFY(choose("projectRoundingModeChoice", t("roundingUp")));
        QVERIFY(choose("projectRoundingMinutesChoice", QStringLiteral("15 min")));
        QVERIFY(choose("projectRoundingScopeChoice", t("roundingOnTotal")));
        QVERIFY(choose("projectBillableChoice", t("notBillable")));
        steps.shotsAtTwoSizes(QStringLiteral("billing-01-new-project-rule-en"));
        QVERIFY(app.revealAndClick(app.onScreen(QStringLiteral("formActionBar"))));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentPath(), QStringLiteral("/project_list"), 15000);

        const auto &projects = Get::find<ProjectController>()->projects();
        QCOMPARE(projects.size(), std::size_t(1));
        // A project without an id leaves 0 here, which the next slot refuses.
        projectId = projects.front()->id.value_or(0);
        const BillingChoices held = stored();
        QCOMPARE(held.projects.size(), std::size_t(1));
        QCOMPARE(held.projects.front(),
                 (ProjectBilling{projectId, QStringLiteral("up"), 15, QStringLiteral("total"), false}));
    }

    void aLogsMarkIsTurnedOnItsCard()
    {
        QVERIFY(projectId > 0);
        // Tracked time (the tracker's own journey covers the timer).
        auto log = std::make_shared<LogObject>();
        // Only fills the field for creation; the id used from here on is the one in the record
        // createLog returns.
        log->id = kPlaceholderId;
        log->projectId = projectId;
        // 3000 seconds, that is 50 minutes.
        log->second = 50 * 60;
        log->date = QDateTime::currentDateTime();
        log->title = QStringLiteral("Parser");
        const RecordPtr<LogObject> created = QCoro::waitFor(Get::find<LogController>()->createLog(log));
        QVERIFY(created && created->id);
        logId = *created->id;

        openLogsTab();
        // Not billable: the project's default.
        QCOMPARE(logMarkText(), t("notBillable"));
        steps.shotsAtTwoSizes(QStringLiteral("billing-02-log-not-billable-en"));
        QVERIFY(app.click(logMark()));
        QTRY_COMPARE(logMarkText(), t("billable"));
        // The text alone could come from the project's default; this checks that the log now
        // carries a choice of its own.
        QTRY_VERIFY(Get::find<BillingController>()->logHasOwnChoice(logId));
        const BillingChoices held = stored();
        QCOMPARE(held.logs.size(), std::size_t(1));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(held.logs.front(), (LogBilling{logId, true}));
        steps.shotsAtTwoSizes(QStringLiteral("billing-03-log-marked-billable-en"));

        // The mark is a Tab stop: Space turns it either way, as a click does.
        QQuickItem *area = app.find(QStringLiteral("logBillableArea"), logMark());
        QVERIFY(area);
        area->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(area->hasActiveFocus());
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        // Waiting for the text between the two presses makes sure the second starts from "not
        // billable".
        QTRY_COMPARE(logMarkText(), t("notBillable"));
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        QTRY_COMPARE(logMarkText(), t("billable"));
        // The service is asked again on each retry, since the screen may change before the last
        // toggle is stored.
        QTRY_VERIFY((stored().logs == std::vector<LogBilling>{LogBilling{logId, true}}));
    }

    // A new sign-in reads everything from the service again.
    void bothAreReadBackAfterSigningInAgain()
    {
        QVERIFY(logId > 0);
        steps.backToDashboard();
        steps.signOutFromSettings();
        // The rule is gone from memory after signing out, so finding it later proves it was read
        // from the service.
        QVERIFY(!Get::find<BillingController>()->hasRule(projectId));
        steps.signIn(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
        // A check that fails inside a step returns from that step alone, so the slot has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(Get::find<BillingController>()->loaded(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(Get::find<LogController>()->findById(logId), 15000);

        useLanguage("tr");
        openLogsTab();
        QCOMPARE(logMarkText(), t("billable"));
        steps.shotsAtTwoSizes(QStringLiteral("billing-04-log-marked-billable-tr"));
        // Escape leaves the project's screen for the dashboard, so the edit form opens from there.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));

        openEditForm();
        QCOMPARE(shownIn("projectRoundingModeChoice"), t("roundingUp"));
        // The minutes are compared as literal text, because the unit changes with the language:
        // "15 min" was chosen in English and reads "15 dk" here.
        QCOMPARE(shownIn("projectRoundingMinutesChoice"), QStringLiteral("15 dk"));
        QCOMPARE(shownIn("projectRoundingScopeChoice"), t("roundingOnTotal"));
        QCOMPARE(shownIn("projectBillableChoice"), t("notBillable"));
        steps.shotsAtTwoSizes(QStringLiteral("billing-05-edit-project-rule-tr"));

        // Changing only the rule stores only the rule; the form then leaves.
        QVERIFY(choose("projectRoundingModeChoice", t("roundingNearest")));
        QVERIFY(choose("projectRoundingMinutesChoice", QStringLiteral("6 dk")));
        QVERIFY(app.revealAndClick(app.onScreen(QStringLiteral("formActionBar"))));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentPath(), QStringLiteral("/project_list"), 15000);
        const BillingChoices held = stored();
        QCOMPARE(held.projects.size(), std::size_t(1));
        // Only mode and minutes were changed, from up and 15 to nearest and 6; "total" and false
        // must come through the save untouched.
        QCOMPARE(held.projects.front(),
                 (ProjectBilling{projectId, QStringLiteral("nearest"), 6, QStringLiteral("total"), false}));
        useLanguage("en");
    }
};

QTEST_MAIN(TestBillingJourney)
#include "tst_billing_journey.moc"
