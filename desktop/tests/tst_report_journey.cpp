// A client's report against a real brivane-server (its own temporary SQLite
// file, HTTPS with its own CA), through the real window: sign up, a client
// with two hourly projects, work logged on both and stored by the service,
// the report opened from the client's options with totals checked against
// hand-computed ones, and the three files exported and opened again.
//
// The service's billing choices are not in this build's protocol yet: the
// report bills every log as it was tracked (the state without a billing
// source).

#include "app_harness.h"
#include "journey_steps.h"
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

    // Time stored by the service, as the tracker stores it at a finish.
    bool logWork(qint64 project, qint64 seconds, const QString &title)
    {
        auto log = std::make_shared<LogObject>();
        log->id = kPlaceholderId;
        log->projectId = project;
        log->second = seconds;
        log->date = QDateTime::currentDateTime();
        log->title = title;
        return QCoro::waitFor(Get::find<LogController>()->createLog(log)) != nullptr;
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

        // 50 and 21 minutes on the compiler, 45 on the manual.
        QVERIFY(logWork(projectId("Compiler"), 3000, QStringLiteral("Parser")));
        QVERIFY(logWork(projectId("Compiler"), 1270, QStringLiteral("Code generation, \"phase 2\"")));
        QVERIFY(logWork(projectId("Manual"), 2700, QStringLiteral("First chapter")));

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

        // By hand: 71 minutes at $60 are $71.00, 45 at $45 are $33.75.
        const auto value = [this](const char *card) {
            return steps.textOf(QStringLiteral("value"), app.onScreen(QLatin1String(card)));
        };
        QTRY_COMPARE(value("reportBillableTotal"), QStringLiteral("1 h 56 min"));
        QCOMPARE(value("reportAmountTotal0"), QStringLiteral("$104.75"));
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
        QVERIFY(csvText.contains(QStringLiteral("Total,,,,,,116,1:56,,,0,104.75,USD\r\n")));
        const QString sheet = QString::fromUtf8(
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), written[1], QStringLiteral("xl/worksheets/sheet1.xml")}));
        QVERIFY(sheet.contains(QStringLiteral("<v>104.75</v>")));
        QVERIFY(sheet.contains(QStringLiteral("<v>116</v>")));
        const QString pdf = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), written[2], QStringLiteral("-")}));
        QVERIFY(pdf.contains(QStringLiteral("report.journey@example.org")) || pdf.contains(QStringLiteral("Grace")));
        QVERIFY(pdf.contains(QStringLiteral("$104.75")));
        QVERIFY(pdf.contains(QStringLiteral("1 h 56 min")));
    }
};

QTEST_MAIN(TestReportJourney)
#include "tst_report_journey.moc"
