// The report screen in a real offscreen window over the in-memory record
// service: two clients, an hourly project in dollars rounded up to the
// quarter per entry and a fixed-budget project in lira, last month and this
// month. The totals on screen, the filters (period steps, a client's report,
// the kept choice) and the exports, in English and Turkish, small and large.
#include "record_screens_fixture.h"
#include "report_fixture.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/record_ids.h"
#include "reports/report_page_controller.h"

#include <QDir>
#include <QQuickItem>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

class TestReportScreens : public QObject, public RecordScreensFixture
{
    Q_OBJECT

    FakeBilling billing;
    QDate lastMonth;
    QDate thisMonth;
    qint64 acme = 0, birlik = 0, website = 0, katalog = 0;

    void addLog(qint64 project, QDate day, qint64 seconds, const QString &title)
    {
        const qint64 id = service.nextId++;
        service.logs.append(QJsonObject{{"id", id},
                                        {"project_id", project},
                                        {"second", seconds},
                                        {"date", day.toString(Qt::ISODate)},
                                        {"title", title}});
    }

    ReportPageController *page() const
    {
        QQuickItem *screen = app.currentScreen();
        return screen ? qobject_cast<ReportPageController *>(screen->property("page").value<QObject *>()) : nullptr;
    }
    QString valueOf(const QString &card) { return textOf(app.find(QStringLiteral("value"), app.onScreen(card))); }
    QStringList rowTitles()
    {
        QStringList titles;
        QQuickItem *columns = app.find("rowTitle", app.onScreen("reportColumns"));
        for (QQuickItem *row : AppHarness::findAll(app.onScreen("reportRows"), "rowTitle")) {
            if (row != columns)
                titles << textOf(row);
        }
        return titles;
    }

    bool openReport(const QVariantMap &parameters = {})
    {
        router().push(QStringLiteral("/report"), parameters);
        if (!QTest::qWaitFor([this] { return app.screenName() == QLatin1String("reportScreen") && page()
                                                 && page()->ready(); },
                             5000))
            return false;
        page()->setBillingSource(&billing);
        return true;
    }

private Q_SLOTS:
    void init()
    {
        service = RecordService{};
        thisMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        lastMonth = thisMonth.addMonths(-1);
        acme = service.addClient("Acme");
        birlik = service.addClient("Birlik Yayınları");
        website = service.addProject("Website", acme, 60, -1, "$");
        katalog = service.addProject("Katalog", birlik, -1, 10000, "₺");
        // Last month: 50 and 21 minutes of Website (60 and 30 billed), 45 of Katalog.
        addLog(website, lastMonth.addDays(2), 3000, "Design");
        addLog(website, lastMonth.addDays(3), 1270, "Fixes");
        addLog(katalog, lastMonth.addDays(3), 2700, "Dizgi");
        // This month: a call that is not billed, 37 minutes of Website, 67 of Katalog.
        addLog(website, thisMonth, 600, "Call");
        addLog(website, thisMonth.addDays(1), 2230, "Contact form");
        addLog(katalog, thisMonth, 4020, "Kapak");
        billing = FakeBilling{};
        billing.projects.insert(website, {QStringLiteral("up"), 15, QStringLiteral("entry"), true});
        billing.projects.insert(katalog, {QStringLiteral("nearest"), 6, QStringLiteral("total"), true});
        billing.logs.insert(service.logs.at(3).toObject().value("id").toInteger(), false);
    }
    void cleanup() { app.tearDown(); }

    void totalsFiltersAndExports()
    {
        QVERIFY(start());
        QTRY_VERIFY(!Get::find<LogController>()->logs().empty());
        useLanguage("en");
        QVERIFY(openReport());
        QCOMPARE(page()->period(), int(ReportPeriod::Month));

        // This month: 45 billed minutes of Website and Katalog's 67 to 66
        // (nearest 6 on the total); the call is kept out.
        QTRY_COMPARE(valueOf("reportBillableTotal"), QStringLiteral("1 h 51 min"));
        QCOMPARE(valueOf("reportNonBillableTotal"), QStringLiteral("10 min"));
        QCOMPARE(valueOf("reportAmountTotal0"), QStringLiteral("$45.00"));
        // Katalog's budget is shared over its 114 billed minutes in all
        // (45 + 67 = 112, to the nearest 6): 66 of them bill ₺5,789.47.
        QCOMPARE(valueOf("reportAmountTotal1"), QStringLiteral("₺5,789.47"));
        QCOMPARE(rowTitles().first(), QStringLiteral("Acme"));

        // Time stored while the report is open shows at once: 20 more
        // minutes of Website bill a quarter more (up to 15 per entry).
        auto more = std::make_shared<LogObject>();
        more->id = kPlaceholderId;
        more->projectId = website;
        more->second = 1200;
        more->date = QDateTime(thisMonth, QTime(15, 0));
        more->title = QStringLiteral("Review");
        QVERIFY(QCoro::waitFor(Get::find<LogController>()->createLog(more)));
        QTRY_COMPARE(valueOf("reportAmountTotal0"), QStringLiteral("$75.00"));
        QCOMPARE(valueOf("reportBillableTotal"), QStringLiteral("2 h 21 min"));

        // A step back: last month, both clients.
        QVERIFY(app.clickNamed("reportPrevious"));
        QTRY_COMPARE(valueOf("reportBillableTotal"), QStringLiteral("2 h 18 min"));
        QCOMPARE(valueOf("reportAmountTotal0"), QStringLiteral("$90.00"));
        QCOMPARE(valueOf("reportAmountTotal1"), QStringLiteral("₺4,210.53"));
        QVERIFY(rowTitles().contains(QStringLiteral("Birlik Yayınları")));

        // Every file of what is shown lands in the export folder and says so.
        QTemporaryDir folder;
        page()->setExportFolder(folder.path());
        for (const QString kind : {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("pdf")}) {
            QVERIFY(app.clickNamed("reportExport_" + kind));
            QTRY_VERIFY(page()->exportOk());
            QCOMPARE(QFileInfo(page()->lastExportPath()).dir().path(), folder.path());
            QVERIFY(QFileInfo(page()->lastExportPath()).size() > 0);
            QVERIFY(page()->lastExportPath().endsWith("." + kind));
        }
        QVERIFY(app.onScreen("reportExportMessage")->isVisible());
        // A folder that is not there: the sentence says the file was not saved.
        page()->setExportFolder(folder.filePath("gone/away"));
        QVERIFY(app.clickNamed("reportExport_csv"));
        QTRY_VERIFY(!page()->exportOk());
        QVERIFY(textOf(app.onScreen("reportExportMessage")).contains("gone"));

        // By week, and the choice is kept for the next report.
        QVERIFY(app.clickNamed("reportPeriod1"));
        QTRY_COMPARE(page()->period(), int(ReportPeriod::Week));
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(openReport());
        QCOMPARE(page()->period(), int(ReportPeriod::Week));
    }

    // Opened from a client or a project, the report is theirs alone.
    void aClientsAndAProjectsReport()
    {
        QVERIFY(start());
        QTRY_VERIFY(!Get::find<LogController>()->logs().empty());
        QVERIFY(openReport({{"client_id", QString::number(birlik)}}));
        QCOMPARE(page()->clientId(), birlik);
        QTRY_COMPARE(rowTitles().value(0), QStringLiteral("Birlik Yayınları"));
        QVERIFY(!rowTitles().contains(QStringLiteral("Acme")));
        QCOMPARE(page()->totals().size(), 1);
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));

        QVERIFY(openReport({{"project_id", QString::number(website)}}));
        QCOMPARE(page()->projectId(), website);
        QCOMPARE(page()->clientId(), acme);
        QTRY_VERIFY(!rowTitles().contains(QStringLiteral("Katalog")));
        QVERIFY(rowTitles().contains(QStringLiteral("Website")));
    }

    // A range typed into its two fields: Katalog's time in it is rounded once.
    void aCustomRangeTypedInTheFields()
    {
        QVERIFY(start());
        QTRY_VERIFY(!Get::find<LogController>()->logs().empty());
        useLanguage("en");
        QVERIFY(openReport());
        QVERIFY(app.clickNamed("reportPeriod3"));
        QTRY_VERIFY(app.onScreen("reportRangeFrom") && app.onScreen("reportRangeFrom")->isVisible());
        const auto typeDate = [this](const char *field, const QDate &date) {
            QQuickItem *input = app.onScreen(QLatin1String(field));
            input->forceActiveFocus();
            QMetaObject::invokeMethod(input, "selectAll");
            for (const QChar ch : date.toString("yyyyMMdd"))
                QTest::keyClick(app.view.get(), ch.toLatin1());
            QTest::keyClick(app.view.get(), Qt::Key_Tab);
        };
        typeDate("reportRangeTo", thisMonth);
        typeDate("reportRangeFrom", lastMonth.addDays(2));
        QTRY_COMPARE(page()->filters().from(), lastMonth.addDays(2));
        QCOMPARE(page()->filters().to(), thisMonth);
        // Website: 60 + 30 billed; Katalog: 45 + 67 = 112 to 114, all of its budget.
        QTRY_COMPARE(valueOf("reportBillableTotal"), QStringLiteral("3 h 24 min"));
        QCOMPARE(valueOf("reportNonBillableTotal"), QStringLiteral("10 min"));
        QCOMPARE(valueOf("reportAmountTotal0"), QStringLiteral("$90.00"));
        QCOMPARE(valueOf("reportAmountTotal1"), QStringLiteral("₺10,000.00"));
        shot(QStringLiteral("report-en-custom-range"));

        // A range that ends before it begins changes nothing.
        typeDate("reportRangeFrom", thisMonth.addDays(5));
        QCOMPARE(page()->filters().from(), lastMonth.addDays(2));
        QTRY_COMPARE(app.onScreen("reportRangeFrom")->property("text").toString(),
                     lastMonth.addDays(2).toString(Qt::ISODate));
    }

    void looksRightInBothLanguagesAndSizes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("billable");
        QTest::addColumn<QString>("dollars");
        QTest::newRow("en small") << "en" << QSize(800, 600) << "2 h 18 min" << "$90.00";
        QTest::newRow("en large") << "en" << QSize(1600, 1000) << "2 h 18 min" << "$90.00";
        QTest::newRow("tr small") << "tr" << QSize(800, 600) << "2 sa 18 dk" << "90,00 $";
        QTest::newRow("tr large") << "tr" << QSize(1600, 1000) << "2 sa 18 dk" << "90,00 $";
    }
    void looksRightInBothLanguagesAndSizes()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, billable);
        QFETCH(QString, dollars);
        QVERIFY(start());
        QTRY_VERIFY(!Get::find<LogController>()->logs().empty());
        useLanguage(language);
        app.view->resize(size);
        QVERIFY(openReport());
        page()->setPeriod(int(ReportPeriod::Month));
        page()->previous();
        QTRY_COMPARE(valueOf("reportBillableTotal"), billable);
        QCOMPARE(valueOf("reportAmountTotal0"), dollars);
        shot(QStringLiteral("report-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(TestReportScreens)
#include "tst_report_screens.moc"
