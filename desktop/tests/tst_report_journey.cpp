// A client's report against a real brivane-server (its own temporary SQLite
// file, HTTPS with its own CA), through the real window: sign up, a client
// with two hourly projects, work logged on both and stored by the service,
// the report opened from the client's options with totals checked against
// hand-computed ones, and the three files exported and opened again. The
// two projects round differently (each entry up to 15 minutes; the total to
// the nearest 30) and one log is not billable: the rules and the mark are
// stored by the service through the billing controller, as the project form
// and the log card store them.

#include "app_harness.h"
#include "journey_steps.h"
#include "data_controllers/billing_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "local_service.h"
#include "reports/report_page_controller.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

class TestReportJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    JourneySteps steps{app, [] {}};

    Router &router() { return Router::instance(); }

    static QByteArray run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return {};
        return process.readAllStandardOutput();
    }

    qint64 projectId(const QString &name) const
    {
        for (const auto &p : Get::find<ProjectController>()->projects()) {
            if (p && p->name == name && p->id)
                return *p->id;
        }
        return 0;
    }

    // Time stored by the service, as the tracker stores it at a finish; the
    // stored log's id, 0 when it was not stored.
    qint64 logWork(qint64 project, qint64 seconds, const QString &title)
    {
        auto log = std::make_shared<LogObject>();
        log->id = kPlaceholderId;
        log->projectId = project;
        log->second = seconds;
        log->date = QDateTime::currentDateTime();
        log->title = title;
        const auto stored = QCoro::waitFor(Get::find<LogController>()->createLog(log));
        return stored && stored->id ? *stored->id : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        app.tearDown();
        QVERIFY(service.stop());
    }

    void aClientsReportFromTrackedTimeToThreeFiles()
    {
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        steps.signUp(QStringLiteral("report.journey@example.org"), QStringLiteral("secret-pass-1"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));

        steps.addClientFromDashboard(QStringLiteral("Grace Hopper"));
        steps.backToDashboard();
        steps.addHourlyProjectFromDashboard(QStringLiteral("Compiler"), QStringLiteral("Grace Hopper"),
                                            QStringLiteral("60"), QStringLiteral("$"));
        steps.backToDashboard();
        steps.addHourlyProjectFromDashboard(QStringLiteral("Manual"), QStringLiteral("Grace Hopper"),
                                            QStringLiteral("45"), QStringLiteral("$"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(projectId("Compiler") && projectId("Manual"));

        // 50 and 21 minutes on the compiler, 45 and 20 on the manual.
        QVERIFY(logWork(projectId("Compiler"), 3000, QStringLiteral("Parser")));
        const qint64 unbilled = logWork(projectId("Compiler"), 1270, QStringLiteral("Code generation, \"phase 2\""));
        QVERIFY(unbilled);
        QVERIFY(logWork(projectId("Manual"), 2700, QStringLiteral("First chapter")));
        QVERIFY(logWork(projectId("Manual"), 1200, QStringLiteral("Index")));

        auto *billing = Get::find<BillingController>();
        ProjectBilling compiler{projectId("Compiler"), QStringLiteral("up"), 15, QStringLiteral("entry"), true};
        ProjectBilling manual{projectId("Manual"), QStringLiteral("nearest"), 30, QStringLiteral("total"), true};
        QVERIFY(QCoro::waitFor(billing->setProjectBilling(compiler)).ok());
        QVERIFY(QCoro::waitFor(billing->setProjectBilling(manual)).ok());
        QVERIFY(QCoro::waitFor(billing->setLogBillable(unbilled, false)).ok());

        // The report from the client's options.
        steps.backToDashboard();
        steps.openFromMenu(1, "clientListScreen");
        QTRY_VERIFY(!steps.cards(QStringLiteral("clientCard")).isEmpty());
        QVERIFY(app.click(steps.cards(QStringLiteral("clientCard")).first()));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QVERIFY(app.clickNamed("appBarTrailing"));
        QTRY_VERIFY(AppHarness::findItem(app.view->contentItem(), "optionClientReport", true));
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot("journey-report-00-options").isEmpty());
        QVERIFY(app.click(AppHarness::findItem(app.view->contentItem(), "optionClientReport", true)));
        QTRY_COMPARE(app.screenName(), QStringLiteral("reportScreen"));
        auto *page = qobject_cast<ReportPageController *>(app.currentScreen()->property("page").value<QObject *>());
        QVERIFY(page);
        QTRY_VERIFY(page->ready());
        QVERIFY(page->clientId() > 0);

        // By hand: the compiler's billable 50 minutes round up to 60, $60.00
        // at $60 an hour (its 21 unbilled minutes bill nothing); the manual's
        // 65 minutes round to the nearest 30 on the total, 60, $45.00 at $45.
        const auto value = [this](const char *card) {
            return steps.textOf(QStringLiteral("value"), app.onScreen(QLatin1String(card)));
        };
        QTRY_COMPARE(value("reportBillableTotal"), QStringLiteral("2 h 0 min"));
        QCOMPARE(value("reportAmountTotal0"), QStringLiteral("$105.00"));
        QCOMPARE(value("reportNonBillableTotal"), QStringLiteral("21 min"));
        QVERIFY(!app.screenshot("journey-report-01-client-en").isEmpty());

        QTemporaryDir folder;
        page->setExportFolder(folder.path());
        QStringList written;
        for (const QString kind : {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("pdf")}) {
            QVERIFY(app.clickNamed("reportExport_" + kind));
            QTRY_VERIFY(page->exportOk() && page->lastExportPath().endsWith(kind));
            written << page->lastExportPath();
        }

        // Opened again: the CSV's grand total, the workbook's sheet, the PDF's text.
        QFile csv(written[0]);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString csvText = QString::fromUtf8(csv.readAll());
        QVERIFY(csvText.contains(QStringLiteral("\"Code generation, \"\"phase 2\"\"\"")));
        QVERIFY2(csvText.contains(QStringLiteral("Total,,,,,,120,2:00,,,21,105.00,USD\r\n")), qPrintable(csvText));
        const QString sheet = QString::fromUtf8(
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), written[1], QStringLiteral("xl/worksheets/sheet1.xml")}));
        QVERIFY(sheet.contains(QStringLiteral("<v>105</v>")));
        QVERIFY(sheet.contains(QStringLiteral("<v>120</v>")));
        const QString pdf = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), written[2], QStringLiteral("-")}));
        QVERIFY(pdf.contains(QStringLiteral("report.journey@example.org")) || pdf.contains(QStringLiteral("Grace")));
        QVERIFY(pdf.contains(QStringLiteral("$105.00")));
        QVERIFY(pdf.contains(QStringLiteral("2 h 0 min")));
    }
};

QTEST_MAIN(TestReportJourney)
#include "tst_report_journey.moc"
