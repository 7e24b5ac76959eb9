// The rules the client and project screens leave to their page controllers,
// without a window: the search filter, the cards' computed lines, the
// "no longer exists" state, the project figures, the edit form of a project
// whose client is gone, the submit guards, and the date wheels' calendar.

#include "controller_fixture.h"
#include "controllers/client_page_controller.h"
#include "controllers/project_page_controller.h"
#include "controllers/search_filter_model.h"
#include "global_components/date_wheels.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The router is one instance for the whole process, so each test that needs a route begins with
// start() and builds its own stack.
Router &router()
{
    return Router::instance();
}

// Reads one role from top to bottom as text, so tests compare contents and row order together, and
// a count of 2 is compared as "2". The role is looked up by name as a view would do it; key()
// gives -1 for a name the model does not have.
QStringList column(QAbstractItemModel *model, const QByteArray &role)
{
    const int r = model->roleNames().key(role, -1);
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out.append(model->index(row, 0).data(r).toString());
    return out;
}

// Keys in extra are added to the plain record and replace those of the same name, since insert()
// overwrites. An empty extra gives the plain project.
QJsonObject projectWith(qint64 id, const QString &name, qint64 clientId, const QJsonObject &extra)
{
    QJsonObject p = json::project(id, name, clientId);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}
} // namespace

// Tests follow one pattern: queue the service's answers on f.peer, sign in, get the page
// controller, then compare what it exposes. init() and cleanup() run around every data row too, so
// no row sees the lists or the search text of the one before.
class TestClientPageRules : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    // The answers are queued before the core starts and signs in, because those steps set off the
    // reads. An answer for the logs is queued only when there are some. settle() comes last, so
    // that a test looks at the controllers after the first loads.
    void signedInWith(const QJsonArray &clients, const QJsonArray &projects, const QJsonArray &logs = {})
    {
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(clients));
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(projects));
        if (!logs.isEmpty())
            f.peer->expect("GET", "/logs/").respond(200, json::envelope(logs));
        f.startCore();
        f.signIn();
        f.settle();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The expected order counts as well: the clients arrive as Şule, Ada, Işık, José and have to
    // be shown as Ada, Işık, José, Şule.
    void searchIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{QStringLiteral("Ada"), QStringLiteral("Işık Demir"), QStringLiteral("José"),
                              QStringLiteral("Şule Yılmaz")};
        QTest::newRow("nothing typed") << QString() << all;
        QTest::newRow("lower case") << QStringLiteral("ada") << QStringList{QStringLiteral("Ada")};
        // Typed in capitals and without the cedilla, so case and accent have to be ignored at the
        // same time.
        QTest::newRow("without the cedilla") << QStringLiteral("SULE") << QStringList{QStringLiteral("Şule Yılmaz")};
        // The dotless ı has no Unicode decomposition into i plus a mark, so stripping accents
        // alone would not make "isik" match "Işık".
        QTest::newRow("dotless and dotted i") << QStringLiteral("isik") << QStringList{QStringLiteral("Işık Demir")};
        QTest::newRow("with an accent typed") << QStringLiteral("josé") << QStringList{QStringLiteral("José")};
        // The outer spaces must be dropped before matching; "lma" then matches in the middle of
        // "Yılmaz".
        QTest::newRow("inside a word, spaces around") << QStringLiteral("  lma ")
                                                      << QStringList{QStringLiteral("Şule Yılmaz")};
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
    }
    void searchIgnoresCaseAndAccents()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Şule Yılmaz")), json::client(2, QStringLiteral("Ada")),
                                json::client(3, QStringLiteral("Işık Demir")), json::client(4, QStringLiteral("José"))},
                     QJsonArray{});
        // No route is opened in this test, so the binding is run by hand before Get::find asks for
        // the controller.
        ClientPageBinding().dependencies();
        auto *page = Get::find<ClientPageController>();
        // Attached before the text is typed, so the row changes caused by the filter are checked
        // for consistent signals and indexes. In QtTest mode a violation fails the test.
        QAbstractItemModelTester tester(page->filteredClients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page->searchInput()->setText(typed);
        QCOMPARE(column(page->filteredClients(), "name"), shown);
    }

    // A project search finds the client's name too; the list follows
    // later changes while the search stays.
    void projectSearchByClientName()
    {
        // json::project has no client name, so it is added here. "bea" occurs only in the client
        // name of Book, and "SITE" only in a project name, so each search proves one of the two
        // fields.
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada")), json::client(2, QStringLiteral("Bea"))},
                     QJsonArray{projectWith(5, QStringLiteral("Site"), 1, {{"client_name", "Ada"}}),
                                projectWith(6, QStringLiteral("Book"), 2, {{"client_name", "Bea"}})});
        router().start(QStringLiteral("/project_list"));
        auto *page = Get::find<ProjectPageController>();
        page->searchInput()->setText(QStringLiteral("bea"));
        QCOMPARE(column(page->filteredProjects(), "name"), QStringList{QStringLiteral("Book")});
        page->searchInput()->setText(QStringLiteral("SITE"));
        QCOMPARE(column(page->filteredProjects(), "name"), QStringList{QStringLiteral("Site")});
    }

    // Both projects belong to client 1, so Ada's card counts 2 and Bea's 0. A client without
    // projects shows "0", not an empty text.
    void clientCardCountsProjects()
    {
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada")), json::client(2, QStringLiteral("Bea"))},
                     QJsonArray{json::project(5, QStringLiteral("Site"), 1), json::project(6, QStringLiteral("Book"), 1)});
        ClientPageBinding().dependencies();
        auto *page = Get::find<ClientPageController>();
        QCOMPARE(column(page->filteredClients(), "projectCount"), (QStringList{"2", "0"}));
        QCOMPARE(column(page->filteredClients(), "initials"), (QStringList{"A", "B"}));
        // A project deleted elsewhere: the next reload counts again.
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(QJsonArray{json::project(6, QStringLiteral("Book"), 1)}));
        // Only the project list is read again; nothing is called on the client page. Ada's count
        // must drop from 2 to 1 through the page's link to that list.
        await(f.projectController()->setProjects());
        QCOMPARE(column(page->filteredClients(), "projectCount"), (QStringList{"1", "0"}));
    }

    // The amount line needs both an amount and a symbol: "30" with "₺" gives "₺30.00", always with
    // two decimals in these rows. Without a symbol the line is empty but the kind is still
    // perHour; without an amount both are empty. The initials follow the project's own
    // client_name: the rows without one expect none, although client 1 is in the list.
    void projectCardAmountLines_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("amountLine");
        QTest::addColumn<QString>("kindKey");
        QTest::addColumn<QString>("initials");
        QTest::newRow("hourly with symbol")
            << QJsonObject{{"hourly_rate", "30"}, {"currency_symbol", "₺"}, {"client_name", "Sample User"}}
            << QStringLiteral("₺30.00") << QStringLiteral("perHour") << QStringLiteral("SU");
        QTest::newRow("budget with symbol") << QJsonObject{{"total_budget", "3000"}, {"currency_symbol", "€"}}
                                            << QStringLiteral("€3000.00") << QStringLiteral("budget") << QString();
        QTest::newRow("no symbol") << QJsonObject{{"hourly_rate", "30"}} << QString() << QStringLiteral("perHour")
                                   << QString();
        QTest::newRow("no amount") << QJsonObject{{"currency_symbol", "$"}} << QString() << QString() << QString();
    }
    void projectCardAmountLines()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, amountLine);
        QFETCH(QString, kindKey);
        QFETCH(QString, initials);
        // One project only, so each column compared below is a list with a single entry.
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))},
                     QJsonArray{projectWith(5, QStringLiteral("Site"), 1, extra)});
        router().start(QStringLiteral("/project_list"));
        auto *page = Get::find<ProjectPageController>();
        QCOMPARE(column(page->filteredProjects(), "amountLine"), QStringList{amountLine});
        QCOMPARE(column(page->filteredProjects(), "amountKindKey"), QStringList{kindKey});
        QCOMPARE(column(page->filteredProjects(), "initials"), QStringList{initials});
    }

    // A record that is not listed: once the list was read again without it,
    // the screens say so instead of loading forever. One deleted elsewhere
    // while shown goes the same way.
    void unlistedRecordsAreMissingAfterTheListLoaded()
    {
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{json::project(5, QStringLiteral("Site"), 1)});
        ClientPageBinding().dependencies();
        router().start(QStringLiteral("/dashboard"));
        // Route arguments are text, while the target setters further down take the id as a number.
        router().push(QStringLiteral("/client_detail"), {{QStringLiteral("client_id"), QStringLiteral("42")}});
        auto *clients = Get::find<ClientPageController>();
        // Signing in has already read the list, so the check below compares with this count and
        // not with zero.
        const int listReads = f.requests("GET", "/clients/").size();
        // The service still has Ada only.
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("Ada"))}));
        // Client 42 is not in the loaded list. The controller reads the list once more, does not
        // find it there either, and reports Missing without asking for /clients/42.
        await(clients->setTargetClientTask(42));
        QCOMPARE(clients->targetStatus(), RecordStatus::Missing);
        QCOMPARE(f.requests("GET", "/clients/").size(), listReads + 1);
        QVERIFY(f.requests("GET", "/clients/42").isEmpty());

        // Client 1 is listed, so this time its own record is requested and the status becomes
        // Ready.
        f.peer->expect("GET", "/clients/1").respond(200, json::envelope(json::client(1, QStringLiteral("Ada"))));
        await(clients->setTargetClientTask(1));
        QCOMPARE(clients->targetStatus(), RecordStatus::Ready);
        // The shown client disappears from the list while it is the target. Reloading the list
        // alone has to turn Ready into Missing.
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{}));
        await(f.clientController()->setClients());
        QCOMPARE(clients->targetStatus(), RecordStatus::Missing);

        // The same two cases for projects: 77 is not found after another list read, while 5 is
        // listed and loads.
        router().push(QStringLiteral("/project_detail"), {{QStringLiteral("project_id"), QStringLiteral("77")}});
        auto *projects = Get::find<ProjectPageController>();
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(QJsonArray{json::project(5, QStringLiteral("Site"), 1)}));
        await(projects->setTargetProjectTask(77));
        QCOMPARE(projects->targetStatus(), RecordStatus::Missing);
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(json::project(5, QStringLiteral("Site"), 1)));
        await(projects->setTargetProjectTask(5));
        QCOMPARE(projects->targetStatus(), RecordStatus::Ready);
        // The record carries no client_name. The detail data then shows "-" for the name and no
        // initials, even though client 1 is Ada.
        QCOMPARE(projects->targetProjectData().value("clientNameText").toString(), QStringLiteral("-"));
        QCOMPARE(projects->targetProjectData().value("initials").toString(), QString());
    }

    // Hours are the project's logged seconds divided by 3600. An hourly project shows what was
    // earned, hours times rate; a project with a total budget shows the budget divided by the
    // hours.
    void projectFigures_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QJsonArray>("logs");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<QString>("amount");
        // Logs 1 and 2 make 3600 + 1800 = 5400 seconds, or 1.5 hours. Log 3 belongs to project 6
        // and must not count; with it the total would be 3.5.
        const QJsonArray ninetyMinutes{json::log(1, 5, 3600), json::log(2, 5, 1800), json::log(3, 6, 7200)};
        // 1.5 hours at 40 make 60.
        QTest::newRow("hourly: earned") << QJsonObject{{"hourly_rate", "40"}, {"currency_symbol", "$"}} << ninetyMinutes
                                        << "1.5" << "earnedAtRate" << "$60.00";
        // A budget of 300 over 1.5 hours makes 200 an hour.
        QTest::newRow("fixed: effective rate") << QJsonObject{{"total_budget", "300"}, {"currency_symbol", "€"}}
                                               << ninetyMinutes << "1.5" << "effectiveHourlyRate" << "€200.00";
        // With zero hours there is nothing to divide by, so the amount is "-" and the hours still
        // read "0.0".
        QTest::newRow("fixed, nothing logged") << QJsonObject{{"total_budget", "300"}} << QJsonArray{} << "0.0"
                                               << "effectiveHourlyRate" << "-";
        // Without a rate or a budget there is neither label nor amount, but the hours are still
        // shown.
        QTest::newRow("no amount") << QJsonObject{} << ninetyMinutes << "1.5" << QString() << QString();
    }
    void projectFigures()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QJsonArray, logs);
        QFETCH(QString, hours);
        QFETCH(QString, labelKey);
        QFETCH(QString, amount);
        const QJsonObject project = projectWith(5, QStringLiteral("Site"), 1, extra);
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(project));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{project}, logs);
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/project_detail"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        await(page->setTargetProjectTask(5));
        const QVariantMap figures = page->figures();
        QCOMPARE(figures.value("hoursText").toString(), hours);
        QCOMPARE(figures.value("amountLabelKey").toString(), labelKey);
        QCOMPARE(figures.value("amountText").toString(), amount);
        // Two of the three logs belong to project 5, so the page's log list has two rows.
        QCOMPARE(page->projectLogs()->rowCount(), logs.isEmpty() ? 0 : 2);
    }

    // The edit form of a project whose client is gone starts with the
    // client choice empty, and the form does not pass until one is chosen.
    void editFormOfAProjectWithoutItsClient()
    {
        // The project points to client 9, while the only client in the list has id 1.
        const QJsonObject orphan = projectWith(5, QStringLiteral("Orphan"), 9, {{"hourly_rate", "30"}, {"currency_symbol", "$"}});
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(orphan));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{orphan});
        router().start(QStringLiteral("/dashboard"));
        // The list is put under the edit screen so that the last check can see the form close and
        // the list come back on top.
        router().push(QStringLiteral("/project_list"));
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        await(page->setTargetProjectTask(5));
        QCOMPARE(page->nameController()->text(), QStringLiteral("Orphan"));
        // The record has no contract field; "Hourly" follows from its having an hourly rate.
        QCOMPARE(page->contractChoice()->value().toString(), QStringLiteral("Hourly"));
        QCOMPARE(page->currencyChoice()->value().toString(), QStringLiteral("$"));
        QCOMPARE(page->statusChoice()->value().toString(), QStringLiteral("Active"));
        QVERIFY(!page->clientChoice()->hasValue());
        // The first try must stop at validation: the client field gets its error and nothing is
        // sent.
        page->editProject();
        QCOMPARE(page->clientChoice()->errorText(), FormKey::requiredMessage());
        // That no request is sent gives no event to wait for, so a wrongly sent one is given 50 ms
        // to arrive before the check.
        QTest::qWait(50);
        QVERIFY(f.requests("PUT", "/projects/5").isEmpty());

        // Choosing a listed client is all the form still needs; the other fields were filled from
        // the record.
        page->clientChoice()->setValue(1);
        f.peer->expect("PUT", "/projects/5").respond(200, json::envelope(projectWith(5, QStringLiteral("Orphan"), 1, {})));
        page->editProject();
        QVERIFY(f.waitForRequest("PUT", "/projects/5"));
        // The route changes only some time after the request, so this polls. The edit screen must
        // be gone and the two below it left as they were.
        QTRY_COMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/project_list")}));
    }

    // The submit buttons validate first and refuse a second submission
    // while the first is in flight.
    void submitValidatesAndRefusesWhileBusy()
    {
        signedInWith(QJsonArray{}, QJsonArray{});
        ClientPageBinding().dependencies();
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/create_client"));
        auto *page = Get::find<ClientPageController>();
        // Three spaces count as an empty name, so the required message appears and no request
        // leaves.
        page->nameController()->setText(QStringLiteral("   "));
        page->createClient();
        QCOMPARE(page->nameController()->errorText(), FormKey::requiredMessage());
        QTest::qWait(50);
        QVERIFY(f.requests("POST", "/clients").isEmpty());

        page->nameController()->setText(QStringLiteral("Ada"));
        f.peer->expect("POST", "/clients").respond(200, json::envelope(json::client(3, QStringLiteral("Ada"))));
        page->createClient();
        // Checked without returning to the event loop: the form must be busy as soon as
        // createClient() returns, or a quick second click would get through.
        QVERIFY(page->createFormKey()->busy());
        // Ignored because the form is busy. The count of one POST at the end proves it.
        page->createClient();
        // The create screen is replaced by the client list, not covered by it: going back from the
        // list leads to the dashboard.
        QTRY_COMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list")}));
        QCOMPARE(f.requests("POST", "/clients").size(), 1);
        // The form is free again after the answer, so a later submission is not refused.
        QVERIFY(!page->createFormKey()->busy());
    }

    // The three wheels turn independently, so they can name a day the month does not have.
    // compose() then takes the last day of that month: 31 February 2024 becomes the 29th, 31 April
    // the 30th. The text puts the month first, so 5 March reads 03/05/2024.
    void dateWheels_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5 March 2024") << 2024 << 3 << 5 << "03/05/2024";
        QTest::newRow("31 February of a leap year") << 2024 << 2 << 31 << "02/29/2024";
        QTest::newRow("31 April") << 2023 << 4 << 31 << "04/30/2023";
    }
    void dateWheels()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, shown);
        const QDateTime date = DateWheels::compose(year, month, day);
        QCOMPARE(DateWheels::format(date), shown);
        // The composed value is a whole date, at midnight.
        QCOMPARE(date.time(), QTime(0, 0));
        // No date chosen gives an empty text, not some default date.
        QCOMPARE(DateWheels::format(QVariant()), QString());
        // A given last year is used as it is; 0 means none was given, and the year of the day 1095
        // days from today is taken. The expected value is computed, so the test does not age.
        QCOMPARE(DateWheels::lastYear(2032), 2032);
        QCOMPARE(DateWheels::lastYear(0), QDate::currentDate().addDays(1095).year());
        // The years run from 2000 up to and including the last year.
        QCOMPARE(DateWheels::years(2032).first().toInt(), 2000);
        QCOMPARE(DateWheels::years(2032).last().toInt(), 2032);
    }
};

// Creates the application object that fits the linked Qt modules, a GUI one where they include
// GUI. The .moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClientPageRules)
#include "tst_client_page_rules.moc"
