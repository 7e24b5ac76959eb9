/*
 * Drives the client, project and transaction page controllers as their screens would, against
 * scripted service answers. A typical test registers the answers, starts the core, signs in or
 * enters example mode, opens routes, fills the form and awaits the controller's save task. It then
 * compares three things that have to agree: the request body sent, the records the data
 * controllers hold, and the routes left open. Refused saves get the same attention as successful
 * ones, since they must keep both the typed text and the stored record. The fixture is shared by
 * the tests and reset around each of them.
 */
#include "controller_fixture.h"
#include "controllers/client_page_controller.h"
#include "controllers/project_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/record_ids.h"

#include <QTest>

#include <cmath>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The value of one key/value pair of a record's "fields" list.
QJsonValue field(const QJsonObject &body, const QString &key)
{
    // The first pair with the key wins. A body without a "fields" list gives an empty array, so
    // the loop is skipped.
    for (const auto &pair : body.value(QStringLiteral("fields")).toArray()) {
        if (pair.toObject().value(QStringLiteral("key")).toString() == key)
            return pair.toObject().value(QStringLiteral("value"));
    }
    // Undefined is not null in Qt's JSON types. A field left out of the request therefore fails
    // the isNull() checks below, and only one sent as an explicit null passes.
    return QJsonValue(QJsonValue::Undefined);
}

Router &router()
{
    return Router::instance();
}

// Route parameters are text, so the id is written as a string, just as it would stand in the
// route.
QVariantMap clientParam(qint64 id)
{
    return {{QStringLiteral("client_id"), QString::number(id)}};
}
} // namespace

// Most tests await the ...Task() methods, which lets them check the outcome right after the save
// instead of polling for it.
class TestPageControllers : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    // Registers both lists before the core starts and signs in, since loading them uses these
    // answers. Answers for single records or for saves are registered by the test itself, before
    // it calls this.
    void signedInWith(const QJsonArray &clients, const QJsonArray &projects)
    {
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(clients));
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(projects));
        f.startCore();
        f.signIn();
        f.settle();
    }

private Q_SLOTS:
    // Runs before each data row as well, so the request counts and dialogs checked below belong to
    // one row alone.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The first entry of "opened" starts the router and the others are pushed on it; "after" is
    // the whole stack expected once the edit is saved. Routes are compared with their query, so
    // the detail must come back for the same client.
    void clientEditReturnsWhereItCameFrom_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("after");
        const QString detail = QStringLiteral("/client_detail?client_id=1");
        QTest::newRow("from the list")
            << QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list")}
            << QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list")};
        QTest::newRow("from the detail")
            << QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list"), detail}
            << QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list"), detail};
        // Shows that saving goes back one step and does not build a fixed stack: no dashboard
        // appears below the list if none was there.
        QTest::newRow("list without dashboard below")
            << QStringList{QStringLiteral("/client_list")} << QStringList{QStringLiteral("/client_list")};
    }
    void clientEditReturnsWhereItCameFrom()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, after);
        // The full record differs from the listed one only by its email. An email in the form thus
        // proves that the detail was fetched and not taken from the list.
        QJsonObject full = json::client(1, QStringLiteral("Ada"));
        full.insert(QStringLiteral("email"), QStringLiteral("ada@example.com"));
        f.peer->expect("GET", "/clients/1").respond(200, json::envelope(full));
        QJsonObject renamed = json::client(1, QStringLiteral("Ada Lovelace"));
        f.peer->expect("PUT", "/clients/1").respond(200, json::envelope(renamed));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada")), json::client(2, QStringLiteral("Bea"))},
                     QJsonArray{});
        ClientPageBinding().dependencies(); // at start-up, as the desktop start-up bindings do
        router().start(opened.front());
        // Starts at 1 because the first route was already given to start().
        for (qsizetype i = 1; i < opened.size(); ++i)
            router().push(opened[i]);
        router().push(QStringLiteral("/edit_client"), clientParam(1));
        auto *page = Get::find<ClientPageController>();
        QVERIFY(page);

        await(page->setTargetClientTask(1));
        // The full record replaced the listed one in its row.
        QCOMPARE(f.clientController()->clients().front()->id, 1);
        // With client 1 still in front and client 2 behind it, the fetched record took over its
        // own row and was not appended.
        QCOMPARE(f.clientController()->clients().back()->id, 2);
        QVERIFY(page->targetClient()->detailLoaded);
        QCOMPARE(page->emailController()->text(), QStringLiteral("ada@example.com"));
        await(page->setTargetClientTask(1)); // fetched once only
        QCOMPARE(f.requests("GET", "/clients/1").size(), 1);

        page->nameController()->setText(QStringLiteral("Ada Lovelace"));
        // Keeps the record as it was before the save. The controller's target is replaced by the
        // edit, so the old object could not be looked at afterwards without this pointer.
        RecordPtr<Client> target = page->targetClient();
        await(page->editClientTask());
        QCOMPARE(f.requests("PUT", "/clients/1").first().jsonBody().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Ada Lovelace"));
        QCOMPARE(router().routes(), after);
        // The edit went out on a copy: the stored object was never changed
        // before the service took it, and the list now holds the copy sent,
        // sorted in, as the target.
        QCOMPARE(target->name, std::optional<QString>(QStringLiteral("Ada")));
        // Compares the pointers: the list and the page must share one object, or a later change
        // would show in only one of them.
        QCOMPARE(f.clientController()->findClient(1), page->targetClient());
        QCOMPARE(page->targetClient()->name, std::optional<QString>(QStringLiteral("Ada Lovelace")));
        QCOMPARE(f.clientController()->clients().front()->id, 1);
        // A successful save empties the form, unlike a refused one, which keeps the typed text.
        QVERIFY(page->nameController()->text().isEmpty());
    }

    // A save the service refuses says so on its form, which keeps what was
    // typed; an edit leaves the stored record as it was.
    void aRefusedSaveSaysSoOnTheFormAndKeepsIt_data()
    {
        // The value selects the branch in the test below. The last branch has no condition of its
        // own, so a new row without a new branch would run as a transaction save.
        QTest::addColumn<QString>("form");
        QTest::newRow("client create") << "client create";
        QTest::newRow("client edit") << "client edit";
        QTest::newRow("project create") << "project create";
        QTest::newRow("project edit") << "project edit";
        QTest::newRow("transaction create") << "transaction create";
    }
    void aRefusedSaveSaysSoOnTheFormAndKeepsIt()
    {
        QFETCH(QString, form);
        const QJsonObject refusal{{QStringLiteral("message"), QStringLiteral("Not today")}};
        const QJsonObject ada = json::client(1, QStringLiteral("Ada"));
        const QJsonObject site = json::project(5, QStringLiteral("Site"), 1);
        f.peer->expect("GET", "/clients/1").respond(200, json::envelope(ada));
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(site));
        // Registers the refusal for ten pairs of method and path, more than one row uses, so the
        // branches need no answers of their own.
        for (const char *method : {"POST", "PUT"}) {
            for (const char *path : {"/clients", "/clients/1", "/projects", "/projects/5", "/transactions"})
                f.peer->expect(method, path).respond(422, refusal);
        }
        signedInWith(QJsonArray{ada}, QJsonArray{site});
        ClientPageBinding().dependencies();
        router().start(QStringLiteral("/dashboard"));
        // The message on the form wraps the service's own words, so the expected text is the
        // translation with "Not today" filled in.
        const QString expected = allTranslations().text(QStringLiteral("saveFailedRefused")).arg(QStringLiteral("Not today"));
        const QString typed = QStringLiteral("Typed name");
        // Each branch sets these two to its form's key and name field, so the checks after the
        // branches are the same for all five forms. They must not stay null.
        FormKey *key = nullptr;
        TextInputController *name = nullptr;
        if (form == QLatin1String("client create")) {
            router().push(QStringLiteral("/create_client"));
            auto *page = Get::find<ClientPageController>();
            page->nameController()->setText(typed);
            await(page->createClientTask());
            key = page->createFormKey();
            name = page->nameController();
        } else if (form == QLatin1String("client edit")) {
            router().push(QStringLiteral("/edit_client"), clientParam(1));
            auto *page = Get::find<ClientPageController>();
            // Loading the target fills the form, so it has to be finished before the name is
            // typed, or the typed text would be overwritten.
            await(page->setTargetClientTask(1));
            page->nameController()->setText(typed);
            await(page->editClientTask());
            key = page->editFormKey();
            name = page->nameController();
            // Both the list and the page's target are checked, since a refused edit that had
            // already written to the shared record would show in either.
            QCOMPARE(f.clientController()->findClient(1)->name, std::optional<QString>(QStringLiteral("Ada")));
            QCOMPARE(page->targetClient()->name, std::optional<QString>(QStringLiteral("Ada")));
        } else if (form == QLatin1String("project create")) {
            router().push(QStringLiteral("/create_project"));
            auto *page = Get::find<ProjectPageController>();
            page->nameController()->setText(typed);
            page->amountController()->setText(QStringLiteral("75.5"));
            await(page->createProjectTask());
            key = page->createFormKey();
            name = page->nameController();
            QCOMPARE(page->amountController()->text(), QStringLiteral("75.5"));
        } else if (form == QLatin1String("project edit")) {
            router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
            auto *page = Get::find<ProjectPageController>();
            await(page->setTargetProjectTask(5));
            page->nameController()->setText(typed);
            // A choice is changed as well as a text, so the check below covers a field that is not
            // typed.
            page->statusChoice()->setValue(QStringLiteral("Passive"));
            await(page->editProjectTask());
            key = page->editFormKey();
            name = page->nameController();
            // Looked up again after the save, so the check sees what the list holds now.
            const RecordPtr<Project> listed = f.projectController()->findProject(5);
            QCOMPARE(listed->name, std::optional<QString>(QStringLiteral("Site")));
            QVERIFY(listed->status != ProjectStatus::passive);
        } else {
            router().push(QStringLiteral("/create_transaction"));
            auto *page = Get::find<TransactionPageController>();
            page->nameController()->setText(typed);
            page->priceController()->setText(QStringLiteral("250"));
            // Type and status are not set. prepareCreateForm() was not called either, so the
            // controller's starting choices apply and the save gets as far as the service, which
            // then refuses it.
            page->setSelectedCurrencyId(2);
            page->setSelectedProjectId(5);
            await(page->createTransactionTask());
            key = page->createFormKey();
            name = page->nameController();
            QVERIFY(f.transactionController()->transactions().empty());
        }
        // These checks hold for all five forms: the refusal is shown, the text is kept, the form
        // can be used again and the screen is not left.
        QCOMPARE(key->saveError(), expected);
        QCOMPARE(name->text(), typed);
        QVERIFY(!key->busy());
        QVERIFY(router().currentPath() != QLatin1String("/dashboard"));
        // Opened afresh, the form starts without the old message.
        key->clearErrors();
        QVERIFY(key->saveError().isEmpty());
    }

    // Client 42 is not in the list, so the call ends without a target and without asking the
    // service. The name is typed first, because an emptied or refilled form would show there.
    void unlistedClientChangesNothing()
    {
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{});
        ClientPageBinding().dependencies();
        auto *page = Get::find<ClientPageController>();
        page->nameController()->setText(QStringLiteral("typed"));
        await(page->setTargetClientTask(42));
        QVERIFY(!page->targetClient());
        QCOMPARE(page->nameController()->text(), QStringLiteral("typed"));
        QVERIFY(f.idle());
        QVERIFY(f.requests("GET", "/clients/42").isEmpty());
    }

    // One amount field serves two stored values: a fixed contract sends it as the total budget, an
    // hourly one as the hourly rate, and the other value goes out as null.
    void projectAmountFollowsTheContractType_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QJsonValue>("hourlyRate");
        QTest::addColumn<QJsonValue>("totalBudget");
        QTest::newRow("fixed 1500") << "Fixed" << "1500" << QJsonValue(QJsonValue::Null) << QJsonValue(1500.0);
        QTest::newRow("hourly 45.5") << "Hourly" << "45.5" << QJsonValue(45.5) << QJsonValue(QJsonValue::Null);
        // An empty amount changes neither value, even though the contract was switched to fixed:
        // the listed rate of 30 is sent again and the budget stays null.
        QTest::newRow("empty keeps both") << "Fixed" << "" << QJsonValue(30.0) << QJsonValue(QJsonValue::Null);
        // The comma is read as a grouping sign and the point as the decimal sign, so "1,500.50"
        // becomes 1500.5.
        QTest::newRow("grouped with a fraction") << "Hourly" << "1,500.50" << QJsonValue(1500.5)
                                                 << QJsonValue(QJsonValue::Null);
        QTest::newRow("pre-filled amount unchanged") << "Hourly" << "30" << QJsonValue(30.0)
                                                     << QJsonValue(QJsonValue::Null);
    }
    void projectAmountFollowsTheContractType()
    {
        QFETCH(QString, contract);
        QFETCH(QString, amount);
        QFETCH(QJsonValue, hourlyRate);
        QFETCH(QJsonValue, totalBudget);
        QJsonObject listed = json::project(5, QStringLiteral("Site"), 1);
        // The service gives the rate as text, while the save sends it as a number; the expected
        // values in the rows are therefore numeric.
        listed.insert(QStringLiteral("hourly_rate"), QStringLiteral("30"));
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(listed));
        f.peer->expect("PUT", "/projects/5").respond(200, json::envelope(listed));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{listed});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/project_list"));
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        await(page->setTargetProjectTask(5));
        // The contract type follows from which amount the project has: a rate and no budget reads
        // as hourly.
        QCOMPARE(page->contractType(), QStringLiteral("Hourly"));
        // The amount alone, as the interface language writes numbers.
        QCOMPARE(page->amountController()->text(), QStringLiteral("30"));
        page->nameController()->setText(QStringLiteral("Site"));
        page->setContractType(contract);
        page->amountController()->setText(amount);
        await(page->editProjectTask());

        // Both answers return the unchanged project, so what the form worked out can be seen only
        // in the request.
        const QJsonObject body = f.requests("PUT", "/projects/5").first().jsonBody();
        QCOMPARE(field(body, QStringLiteral("hourly_rate")), hourlyRate);
        QCOMPARE(field(body, QStringLiteral("total_budget")), totalBudget);
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/project_list")}));
    }

    // Unlike a client edit, a project edit opened from the client's detail does not return to that
    // detail: the stack is cut back to the client list.
    void projectEditFromClientDetailReturnsToTheClientList()
    {
        const QJsonObject listed = json::project(5, QStringLiteral("Site"), 1);
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(listed));
        f.peer->expect("PUT", "/projects/5").respond(200, json::envelope(listed));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))}, QJsonArray{listed});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/client_list"));
        router().push(QStringLiteral("/client_detail"), clientParam(1));
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        await(page->setTargetProjectTask(5));
        await(page->editProjectTask());
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/client_list")}));
    }

    // Follows three dialogs on one controller: a refused range and then a successful export in the
    // first, a failed export in the second, and a clean start in the third. The order matters,
    // because the presenter's counts of dialogs, notices and closings add up over the test.
    void exportSendsTheProjectAndUnpaddedDates()
    {
        f.peer->expect("GET", "/projects/7").respond(200, json::envelope(json::project(7, QStringLiteral("Site"), 1)));
        f.peer->expect("POST", "/export-log-data-project")
            .respond(200, QJsonObject{{QStringLiteral("export_data_url"),
                                       QStringLiteral("https://files.example.com/exports/logs-7.xlsx")}});
        // A second answer for the same request. The first export gets the file's address and the
        // next one this failure.
        f.peer->expect("POST", "/export-log-data-project").respond(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("busy")}});
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))},
                     QJsonArray{json::project(7, QStringLiteral("Site"), 1)});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/project_detail"), {{QStringLiteral("project_id"), QStringLiteral("7")}});
        auto *page = Get::find<ProjectPageController>();
        await(page->setTargetProjectTask(7));

        // The first dialog proposes the last 30 days.
        page->exportDataLogDate();
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        auto dialog = f.presenter->dialogs.back();
        QCOMPARE(dialog->analyticsName, QStringLiteral("Export Data"));
        QCOMPARE(dialog->title, allTranslations().text(QStringLiteral("exportLogRecords")));
        QCOMPARE(dialog->confirmText, allTranslations().text(QStringLiteral("exportYourData")));
        QVERIFY(dialog->hasCancel());
        QCOMPARE(dialog->width, 0.3 * f.presenter->width);
        // Reads the proposed dates from the properties handed to the dialog's content, which is
        // where the date fields get them.
        const qint64 span = dialog->contentProperties.value(QStringLiteral("startDate"))
                                .toDateTime()
                                .secsTo(dialog->contentProperties.value(QStringLiteral("endDate")).toDateTime());
        // 30 days of 24 hours of 3600 seconds make 2592000.
        QCOMPARE(span, 2592000);

        // A range that ends before it starts is not sent: the dialog stays.
        page->setExportStartDate(QDateTime(QDate(2024, 2, 1), QTime(10, 0)));
        page->setExportEndDate(QDateTime(QDate(2024, 1, 31), QTime(18, 0)));
        dialog->pressConfirm();
        QCOMPARE(f.presenter->snackbars.size(), 1);
        QVERIFY(f.presenter->snackbars.front().contains(allTranslations().text(QStringLiteral("startAfterEnd"))));
        // Nothing closed and nothing sent: the user can correct the dates in the same dialog,
        // which the test does next.
        QCOMPARE(f.presenter->closed, 0);
        QVERIFY(f.requests("POST", "/export-log-data-project").isEmpty());

        page->setExportStartDate(QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        page->setExportEndDate(QDateTime(QDate(2024, 1, 31), QTime(18, 0)));
        dialog->pressConfirm();
        QVERIFY(f.waitForRequest("POST", "/export-log-data-project"));
        // Only the day is sent, without leading zeros, so 1 January at 10:00 becomes "2024-1-1".
        // The comparison covers the whole body, so an additional key would fail it.
        QCOMPARE(f.requests("POST", "/export-log-data-project").first().jsonBody(),
                 (QJsonObject{{QStringLiteral("project_id"), 7},
                              {QStringLiteral("start_date"), QStringLiteral("2024-1-1")},
                              {QStringLiteral("end_date"), QStringLiteral("2024-1-31")}}));
        // The dialog closes only after the answer has arrived, hence the polling. The address is
        // opened by then.
        QTRY_COMPARE(f.presenter->closed, 1);
        QCOMPARE(f.platform.urls->launched,
                 QList<QUrl>{QUrl(QStringLiteral("https://files.example.com/exports/logs-7.xlsx"))});
        // The result: the browser downloads it from there (after the
        // refused range's notice above).
        QCOMPARE(f.presenter->snackbars.size(), 2);
        QVERIFY(f.presenter->snackbars.last().contains(QStringLiteral("https://files.example.com/exports/logs-7.xlsx")));
        QVERIFY(!page->logExport()->busy());
        QVERIFY(page->logExport()->failure().isEmpty());

        // The next dialog proposes the dates chosen last; a failed export
        // leaves it open and says that it gave no file.
        page->exportDataLogDate();
        // The presenter keeps the earlier dialogs, so the new one is the last in its list.
        dialog = f.presenter->dialogs.back();
        QCOMPARE(dialog->contentProperties.value(QStringLiteral("startDate")).toDateTime().date(), QDate(2024, 1, 1));
        dialog->pressConfirm();
        // The export is marked as running before pressConfirm() returns. That is what makes the
        // second press harmless.
        QVERIFY(page->logExport()->busy());
        dialog->pressConfirm(); // a second click while it runs sends nothing more
        // Waits until two such requests have arrived in all: the successful one and this one.
        QVERIFY(f.waitForRequest("POST", "/export-log-data-project", 2));
        QTRY_VERIFY(!page->logExport()->busy());
        QCOMPARE(page->logExport()->failure(), allTranslations().text(QStringLiteral("exportLogFailed")));
        QCOMPARE(f.presenter->closed, 1);
        QCOMPARE(f.presenter->snackbars.size(), 2); // no new notice for the failure: the dialog says it
        // Once nothing is under way any more, the count of two is final and a late third request
        // can be ruled out.
        QVERIFY(f.idle());
        QCOMPARE(f.requests("POST", "/export-log-data-project").size(), 2);
        // A new dialog starts without the old failure.
        page->exportDataLogDate();
        QVERIFY(page->logExport()->failure().isEmpty());
    }

    // Choices made in a project form that was left without saving, or in
    // an edit form, are not in the next create form. Each form screen opens
    // its form when it is made and closes it when it goes, as the screens do.
    void projectFormChoicesDoNotCarryOver()
    {
        // The project's id, name and client come from this answer, so the checks at the end read
        // the request and not the stored project.
        f.peer->expect("POST", "/projects").respond(200, json::envelope(json::project(9, QStringLiteral("Second"), 2)));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada")), json::client(2, QStringLiteral("Bea"))},
                     QJsonArray{json::project(5, QStringLiteral("Site"), 1)});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/project_list"));
        auto *page = Get::find<ProjectPageController>();

        router().push(QStringLiteral("/create_project"));
        // The number stands for one form screen and is handed back to closeForm() by the same
        // screen. A new screen takes a new number.
        page->openForm(1);
        page->setSelectedClientId(1);
        page->setSelectedStartDate(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        page->setSelectedEndDate(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        page->setSelectedCurrencySymbol(QStringLiteral("€"));
        router().back(); // left without saving
        // The route is left first and the form closed after it, the order in which a screen goes
        // away.
        page->closeForm(1);

        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        page->openForm(2);
        page->setSelectedStartDate(QDateTime(QDate(2023, 5, 5), QTime(0, 0)));
        router().back();
        page->closeForm(2);

        router().push(QStringLiteral("/create_project"));
        // The project list stays open below the forms and keeps the controller alive. Choices
        // could only carry over because of that, so the test would prove little with a fresh
        // controller.
        QCOMPARE(Get::find<ProjectPageController>(), page); // the same controller
        page->openForm(3);
        page->nameController()->setText(QStringLiteral("Second"));
        // Client and currency are chosen anew, but the dates are not touched. A date in the
        // request could then only come from one of the earlier forms.
        page->setSelectedClientId(2);
        page->setSelectedCurrencySymbol(QStringLiteral("$"));
        await(page->createProjectTask());

        const QJsonObject body = f.requests("POST", "/projects").first().jsonBody();
        QCOMPARE(body.value(QStringLiteral("client_id")).toInteger(), 2);
        // A new project has no id of its own yet, so the request carries the placeholder.
        QCOMPARE(body.value(QStringLiteral("id")).toInteger(), kPlaceholderId);
        // An explicit null is required here; a missing field would read as undefined and fail.
        QVERIFY(field(body, QStringLiteral("start_date")).isNull());
        QVERIFY(field(body, QStringLiteral("end_date")).isNull());
        QCOMPARE(field(body, QStringLiteral("currency_symbol")).toString(), QStringLiteral("$"));
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/project_list")}));
    }

    // The sign rule of a new transaction (example mode keeps it in memory).
    void createdTransactionSign_data()
    {
        // The type decides the sign and the user types a plain amount: "250" as an outcome is
        // stored as -250. In the refused rows "stored" is not used, since nothing is stored.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The message under the price when the save is refused.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("outcome 250") << "Outcome" << "250" << -250.0 << "";
        QTest::newRow("income 100") << "Income" << "100" << 100.0 << "";
        QTest::newRow("income grouped") << "Income" << "1,500.50" << 1500.5 << "";
        // A typed minus is refused for both types, even where it would agree with the type, as in
        // the next row. It is neither dropped nor applied twice.
        QTest::newRow("income -250") << "Income" << "-250" << 0.0 << "amountWithoutSign";
        QTest::newRow("outcome -50") << "Outcome" << "-50" << 0.0 << "amountWithoutSign";
        QTest::newRow("income abc") << "Income" << "abc" << 0.0 << "numberFormatInvalid";
        QTest::newRow("outcome abc") << "Outcome" << "abc" << 0.0 << "numberFormatInvalid";
        // Zero has a message of its own, as it is a valid number but no amount.
        QTest::newRow("outcome 0") << "Outcome" << "0" << 0.0 << "amountAboveZero";
    }
    void createdTransactionSign()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, refusal);
        f.startCore();
        f.enterExampleMode();
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/create_transaction"));
        auto *page = Get::find<TransactionPageController>();
        QCOMPARE(page->selectedCurrency()->symbols, QStringLiteral("$"));
        page->nameController()->setText(QStringLiteral("Hosting"));
        page->setSelectedType(type);
        page->priceController()->setText(typed);
        // 121212 is a project of the example data. The status is left alone, to show below that it
        // starts as pending.
        page->setSelectedProjectId(121212);
        const QDateTime before = QDateTime::currentDateTime();
        await(page->createTransactionTask());

        RecordPtr<TransactionObject> created;
        // Searched by name, because example mode already holds other transactions and the list's
        // order is not part of this test.
        for (const auto &t : f.transactionController()->transactions())
            if (t->name == QStringLiteral("Hosting"))
                created = t;
        if (!refusal.isEmpty()) {
            // Never stored as 0 or with the sign turned: not stored at all.
            QVERIFY(!created);
            QCOMPARE(page->priceController()->errorText(), allTranslations().text(refusal));
            // The refused text stays in the field, so the user can correct it where the message
            // stands.
            QCOMPARE(page->priceController()->text(), typed);
            QCOMPARE(router().currentPath(), QStringLiteral("/create_transaction"));
            return;
        }
        QVERIFY(created);
        QCOMPARE(*created->price, stored);
        // Checks the sign bit apart from the value, because a comparison of numbers treats 0.0 and
        // -0.0 as equal.
        QCOMPARE(std::signbit(*created->price), std::signbit(stored));
        QVERIFY(created->type == (type == QLatin1String("Income") ? IncomeType::income : IncomeType::outcome));
        QVERIFY(created->status == TransactionStatus::pending);
        QVERIFY(*created->date >= before); // no date picked: dated at the save
        // Example mode gets no id from a service, so one is made locally. It has to lie from 0 up
        // to but not including 99999999.
        QVERIFY(*created->id >= 0 && *created->id < 99999999);
        // The list was never opened in this test, yet it is on top after the save: a save leads to
        // the transaction list and does not merely go back a step.
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/transaction_list")}));
        // Example mode must not write to the service, even for a save that succeeds.
        QVERIFY(f.writes().isEmpty());
    }

    // The signed-in counterpart of the sign test: the same rules must show in the request body. No
    // name is typed, and the task still sends the transaction, so it does not apply the title rule
    // that the form's validation has.
    void createdTransactionGoesToTheService()
    {
        f.peer->expect("POST", "/transactions")
            .respond(200, json::envelope(json::transaction(31, QStringLiteral("Hosting"), QStringLiteral("-250"),
                                                           QStringLiteral("outcome"), QStringLiteral("Paid"),
                                                           QStringLiteral("2024-03-05"), 5)));
        signedInWith(QJsonArray{}, QJsonArray{json::project(5, QStringLiteral("Site"), 1)});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/transaction_list"));
        router().push(QStringLiteral("/create_transaction"));
        auto *page = Get::find<TransactionPageController>();
        page->setSelectedType(QStringLiteral("Outcome"));
        page->setSelectedStatus(QStringLiteral("Paid"));
        page->setSelectedCurrencyId(2);
        page->setSelectedProjectId(5);
        page->setSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        page->priceController()->setText(QStringLiteral("250"));
        await(page->createTransactionTask());
        const QJsonObject body = f.requests("POST", "/transactions").first().jsonBody();
        // The typed 250 goes out as -250 because the type is an outcome.
        QCOMPARE(body.value(QStringLiteral("price")).toDouble(), -250.0);
        QCOMPARE(body.value(QStringLiteral("currency_id")).toInteger(), 2);
        QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
        // The day alone, without leading zeros; the time of 14:30 is dropped.
        QCOMPARE(body.value(QStringLiteral("date")).toString(), QStringLiteral("2024-3-5"));
        // The list started empty, so its one entry is the transaction just created.
        QCOMPARE(f.transactionController()->transactions().size(), std::size_t(1));
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/transaction_list")}));
    }

    // The type gives the sign; a typed sign is refused and nothing changes.
    void editedTransactionSign_data()
    {
        // The record edited is the sample outcome of -100. "stored" is its price after the save,
        // which in the two refused rows is simply the old -100.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("unchanged sample outcome") << "Outcome" << "100" << -100.0;
        QTest::newRow("outcome with a fraction") << "Outcome" << "100.25" << -100.25;
        // Changing the type alone turns the sign: the same "100" is now stored as 100.
        QTest::newRow("turned into an income") << "Income" << "100" << 100.0;
        QTest::newRow("outcome -100 refused") << "Outcome" << "-100" << -100.0;
        QTest::newRow("income -100 refused") << "Income" << "-100" << -100.0;
    }
    void editedTransactionSign()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        f.startCore();
        f.enterExampleMode();
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/edit_transaction"), {{QStringLiteral("transaction_id"), QStringLiteral("121213")}});
        auto *page = Get::find<TransactionPageController>();
        page->setTargetTransaction(121213);
        // The form shows the sample outcome without its sign.
        QCOMPARE(page->priceController()->text(), QStringLiteral("100"));
        QCOMPARE(page->selectedType(), QStringLiteral("Outcome"));
        QCOMPARE(page->selectedStatus(), QStringLiteral("Pending"));
        page->setSelectedType(type);
        page->priceController()->setText(typed);
        await(page->saveEditFormTask());
        // Fetched again after the save and not kept from before, since an edit can put another
        // object in the list.
        RecordPtr<TransactionObject> edited = f.transactionController()->findTransaction(121213);
        QCOMPARE(*edited->price, stored);
        // A leading minus marks the rows that must be refused; these stay on the edit form with
        // the message under the price.
        if (typed.startsWith(QLatin1Char('-'))) {
            QCOMPARE(page->priceController()->errorText(), allTranslations().text(QStringLiteral("amountWithoutSign")));
            QCOMPARE(router().currentPath(), QStringLiteral("/edit_transaction"));
            return;
        }
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/transaction_list")}));
    }

    // The price is written with the language's grouping sign, "3,800". The create rows show that
    // such text is read back as a number, so an unchanged form can be saved again.
    void incomeShowsItsAmountAsTheLanguageWritesIt()
    {
        f.startCore();
        f.enterExampleMode();
        TransactionPageBinding().dependencies();
        auto *page = Get::find<TransactionPageController>();
        page->setTargetTransaction(121212);
        QCOMPARE(page->priceController()->text(), QStringLiteral("3,800"));
        QCOMPARE(page->selectedType(), QStringLiteral("Income"));
        QCOMPARE(page->selectedStatus(), QStringLiteral("Paid"));
    }

    // No currency ever loaded: the save says so instead of doing nothing.
    void transactionSaveWithoutCurrencyTellsTheUser()
    {
        // The service has no currencies to give, so the start must not wait for them, or it would
        // wait for something that never comes.
        f.currencies = QJsonArray{};
        f.startCore(/*waitForCurrencies=*/false);
        f.signIn();
        f.settle();
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/create_transaction"));
        auto *page = Get::find<TransactionPageController>();
        QVERIFY(!page->selectedCurrency());
        // The price is valid, so the missing currency is what stops the save.
        page->priceController()->setText(QStringLiteral("10"));
        await(page->createTransactionTask());
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        QCOMPARE(f.presenter->dialogs[0]->contentText, allTranslations().text(QStringLiteral("somethingWrong")));
        QCOMPARE(f.presenter->dialogs[0]->title, allTranslations().text(QStringLiteral("currency")));
        // The loading state must end on this early way out too, or the screen would stay blocked
        // behind the dialog.
        QVERIFY(!page->isLoading());
        // The form stays open, and the checks below make sure that nothing was sent.
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/create_transaction")}));
        QVERIFY(f.idle());
        QVERIFY(f.writes().isEmpty());
    }
};

// Runs on a QCoreApplication, so these tests cannot use windows or other GUI classes that need a
// QGuiApplication.
QTEST_GUILESS_MAIN(TestPageControllers)
#include "tst_page_controllers.moc"
