// The client and project screens in a real 1280 x 800 offscreen window,
// started the way the host starts them, signed in from a stored session,
// against an in-memory service on the scripted HTTPS peer. Each case drives
// a flow with clicks, typing and keys, checks what the user sees and what
// went to the service, and saves screenshots (English and Turkish).

#include "app_harness.h"
#include "controllers/client_page_controller.h"
#include "controllers/project_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "global_components/quick_dialog_presenter.h"
#include "record_service.h"

#include <QColor>
#include <QQuickItem>

using namespace brivane;
using namespace brivane::testing;

class TestClientScreens : public QObject
{
    Q_OBJECT
    AppHarness app;
    RecordService service;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    // A signed-in user (stored session) on the dashboard, with the
    // service's records loaded.
    bool start()
    {
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        service.install(app);
        if (!app.startWindow())
            return false;
        return QTest::qWaitFor([this] { return app.screenName() == QLatin1String("dashboardScreen"); }, 10000);
    }

    void open(const QString &route, const QString &screen)
    {
        router().push(route);
        QTRY_COMPARE(app.screenName(), screen);
    }

    // Anything on screen, dialogs and sheets (the window's overlay) included.
    QQuickItem *inWindow(const QString &name) const
    {
        return AppHarness::findItem(app.view->contentItem(), name, true);
    }

    // An item of the topmost dialog (dialogs stack over each other).
    QQuickItem *topDialogItem(const QString &name) const
    {
        const auto all = AppHarness::findAll(app.find(QStringLiteral("dialogLayer")), name);
        return all.isEmpty() ? nullptr : all.last();
    }
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    QList<QQuickItem *> visibleCards(const QString &name) const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), name)) {
            if (card->isVisible() && card->y() >= 0)
                out.append(card);
        }
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    }
    QStringList cardTitles(const QString &name) const
    {
        QStringList titles;
        for (QQuickItem *card : visibleCards(name))
            titles.append(card->property("title").toString());
        return titles;
    }
    QQuickItem *card(const QString &name, const QString &title) const
    {
        for (QQuickItem *c : visibleCards(name)) {
            if (c->property("title").toString() == title)
                return c;
        }
        return nullptr;
    }

    int requestCount(const QByteArray &method, const QByteArray &path) const
    {
        int n = 0;
        for (const auto &request : app.peer->requests())
            n += request.method == method && request.path == path ? 1 : 0;
        return n;
    }
    QJsonObject lastBody(const QByteArray &method, const QByteArray &path) const
    {
        QJsonObject body;
        for (const auto &request : app.peer->requests()) {
            if (request.method == method && request.path == path)
                body = request.jsonBody();
        }
        return body;
    }

    // One value of a sent record, top level or in its "fields" list.
    static QJsonValue field(const QJsonObject &body, const QString &key)
    {
        return RecordService::flatten(body).value(key);
    }

    QString errorUnder(const QString &field)
    {
        QQuickItem *error = app.find(QStringLiteral("errorText"), app.onScreen(field));
        return error ? error->property("text").toString() : QString();
    }

    // Opens a date field and turns its wheels to the date.
    bool pickDate(QQuickItem *field, QDate date)
    {
        if (!app.click(app.find(QStringLiteral("dateBox"), field)))
            return false;
        if (!QTest::qWaitFor([&] { return inWindow("yearWheel") != nullptr; }, 3000))
            return false;
        inWindow("yearWheel")->setProperty("currentIndex", date.year() - 2000);
        inWindow("monthWheel")->setProperty("currentIndex", date.month() - 1);
        inWindow("dayWheel")->setProperty("currentIndex", date.day() - 1);
        if (!app.click(inWindow("datePickerSelect")))
            return false;
        return QTest::qWaitFor([&] { return inWindow("yearWheel") == nullptr; }, 3000);
    }

    void keys(QKeySequence sequence)
    {
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(app.view.get(), combination.key(), combination.keyboardModifiers());
    }

    void shot(const QString &name)
    {
        QVERIFY(!app.screenshot(name).isEmpty());
    }

    void useLanguage(const QString &code) { QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(code))); }

private Q_SLOTS:
    void init() { service = RecordService{}; }
    void cleanup() { app.tearDown(); }

    void createEditAndDeleteAClient()
    {
        QVERIFY(start());
        QVERIFY(app.clickNamed("navigationItem1"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QTRY_VERIFY(app.onScreen("clientListEmpty")->isVisible());
        shot("client-01-list-empty");

        // An empty name: the required message, nothing sent.
        QVERIFY(app.clickNamed("addClientButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("clientNameField"), t("fieldIsRequired"));
        QCOMPARE(requestCount("POST", "/clients"), 0);
        shot("client-02-create-required");

        QVERIFY(app.type("clientNameField", "Ada Lovelace"));
        QVERIFY(app.type("clientPhoneField", "5551234"));
        QVERIFY(app.type("clientEmailField", "ada@example.com"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(lastBody("POST", "/clients").value("name").toString(), QStringLiteral("Ada Lovelace"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{"Ada Lovelace"});
        QQuickItem *ada = card("clientCard", "Ada Lovelace");
        QCOMPARE(ada->property("subtitle").toString(), QStringLiteral("0 projects"));
        QCOMPARE(ada->property("avatarText").toString(), QStringLiteral("AL"));
        shot("client-03-list");

        // The detail screen and its three tabs.
        QVERIFY(app.click(ada));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_VERIFY(app.onScreen("clientDetailTabs") && app.onScreen("clientDetailTabs")->isVisible());
        QTRY_COMPARE(app.onScreen("emailValue")->property("text").toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Ada Lovelace"));
        shot("client-04-detail-overview");
        QVERIFY(app.clickNamed("clientTab1"));
        shot("client-05-detail-projects");
        QVERIFY(app.clickNamed("clientTab2"));
        shot("client-06-detail-transactions");

        // Edit from the options sheet; the save returns to the detail.
        QVERIFY(app.click(app.find("appBarTrailing", app.currentScreen())));
        QTRY_VERIFY(inWindow("optionEditClient"));
        shot("client-07-options-sheet");
        QVERIFY(app.click(inWindow("optionEditClient")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("editClientScreen"));
        QTRY_VERIFY(app.onScreen("editClientForm"));
        QQuickItem *name = app.find("textField", app.onScreen("clientNameField"));
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Ada Lovelace"));
        shot("client-08-edit");
        QVERIFY(app.type("clientNameField", "Ada King"));
        QTest::keyClick(app.view.get(), Qt::Key_Return); // Enter submits
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/client_detail"));
        QCOMPARE(lastBody("PUT", QByteArray("/clients/") + QByteArray::number(100)).value("name").toString(),
                 QStringLiteral("Ada King"));
        QTRY_COMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Ada King"));

        // Delete from the options sheet: back to the list below.
        QVERIFY(app.click(app.find("appBarTrailing", app.currentScreen())));
        QTRY_VERIFY(inWindow("optionDeleteClient"));
        QVERIFY(app.click(inWindow("optionDeleteClient")));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QCOMPARE(app.onScreen("dialogTitle")->property("text").toString(), t("clientDelete"));
        shot("client-09-delete-dialog");
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(requestCount("DELETE", "/clients/100"), 1);
        QTRY_VERIFY(cardTitles("clientCard").isEmpty());
    }

    void deleteFromTheCardAsksFirst()
    {
        service.addClient("Bea");
        service.addClient("Cem");
        QVERIFY(start());
        open("/client_list", "clientListScreen");
        QTRY_COMPARE(cardTitles("clientCard"), (QStringList{"Bea", "Cem"}));
        // Cancel keeps it.
        QVERIFY(app.click(app.find("deleteClientButton", card("clientCard", "Bea"))));
        QTRY_VERIFY(app.onScreen("dialogCancel"));
        QVERIFY(app.clickNamed("dialogCancel"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(requestCount("DELETE", "/clients/100"), 0);
        // Confirm removes it once the service agrees.
        QVERIFY(app.click(app.find("deleteClientButton", card("clientCard", "Bea"))));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{"Cem"});
        QCOMPARE(requestCount("DELETE", "/clients/100"), 1);
    }

    // A refused save shows the service's message and keeps what was typed;
    // a second click while the save is in flight sends nothing more.
    void refusedSaveKeepsTheForm()
    {
        QVERIFY(start());
        open("/client_list", "clientListScreen");
        QVERIFY(app.clickNamed("addClientButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        service.refuseNextWrite = QStringLiteral("The name is too long.");
        QVERIFY(app.type("clientNameField", "Dora"));
        QVERIFY(app.clickNamed("formActionBar"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_VERIFY(app.onScreen("dialogMessage"));
        QTRY_COMPARE(app.onScreen("dialogMessage")->property("text").toString(), QStringLiteral("The name is too long."));
        QCOMPARE(requestCount("POST", "/clients"), 1);
        shot("client-10-refused-save");
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(router().currentPath(), QStringLiteral("/create_client"));
        QCOMPARE(app.find("textField", app.onScreen("clientNameField"))->property("text").toString(),
                 QStringLiteral("Dora"));
        QVERIFY(!Get::find<ClientPageController>()->createFormKey()->busy());
        // The second try goes through.
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(requestCount("POST", "/clients"), 2);
    }

    void staleLinksSayTheRecordIsGone_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("backTo");
        QTest::newRow("client detail") << "/client_detail?client_id=999" << "clientDetailScreen" << "clientMissing"
                                       << "/client_list";
        QTest::newRow("client edit") << "/edit_client?client_id=999" << "editClientScreen" << "clientMissing"
                                     << "/client_list";
        QTest::newRow("project detail") << "/project_detail?project_id=999" << "projectDetailScreen"
                                        << "projectMissing" << "/project_list";
        QTest::newRow("project edit") << "/edit_project?project_id=999" << "editProjectScreen" << "projectMissing"
                                      << "/project_list";
    }
    void staleLinksSayTheRecordIsGone()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QFETCH(QString, missing);
        QFETCH(QString, backTo);
        service.addProject("Site", service.addClient("Ada"), 30, -1, "$");
        QVERIFY(start());
        open(route, screen);
        QTRY_VERIFY(app.onScreen(missing) && app.onScreen(missing)->isVisible());
        QVERIFY(!app.onScreen("loadingSpinner") || !app.onScreen("loadingSpinner")->isVisible());
        if (QTest::currentDataTag() == QLatin1String("client detail"))
            shot("client-11-missing");
        QVERIFY(app.click(app.find("recordMissingBack", app.onScreen(missing))));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", backTo}));
    }

    // Opening a client fetches its full record; the list keeps its order,
    // so after going back the card under the pointer is still the one shown
    // there and the next click opens it.
    void openingAClientKeepsTheListsOrder()
    {
        service.addClient("Ada", "ada@example.com");
        service.addClient("Bea", "bea@example.com");
        service.addClient("Cem", "cem@example.com");
        QVERIFY(start());
        QVERIFY(app.clickNamed("navigationItem1"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        const QStringList order{"Ada", "Bea", "Cem"};
        QTRY_COMPARE(cardTitles("clientCard"), order);
        const QPoint firstCard = card("clientCard", "Ada")->mapToScene({10, 10}).toPoint();

        QVERIFY(app.click(card("clientCard", "Ada")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("emailValue")->property("text").toString(), QStringLiteral("ada@example.com"));
        QTRY_COMPARE(requestCount("GET", "/clients/100"), 1);
        QTRY_VERIFY(Get::find<ClientController>()->findClient(100)->detailLoaded);
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        QCOMPARE(cardTitles("clientCard"), order);
        QVERIFY(Get::find<ClientController>()->findClient(100)->detailLoaded);

        // The first card's place still opens Ada; the second opens Bea.
        QTest::mouseClick(app.view.get(), Qt::LeftButton, Qt::NoModifier, firstCard);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Ada"));
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.click(card("clientCard", "Bea")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Bea"));
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        QCOMPARE(cardTitles("clientCard"), order);
    }

    void projectsOfEveryKindOnTheList()
    {
        const qint64 ada = service.addClient("Ada");
        service.addProject("No Currency", ada, 20, -1, QString());
        service.addProject("No Amount", ada, -1, -1, "$");
        service.addProject("Site", ada, 45, -1, "$");
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 3);
        QTRY_VERIFY(!Get::find<ClientController>()->clients().empty());

        // A fixed project through the create form.
        struct Case {
            QString name, contract, price, currency;
        };
        for (const Case &c : {Case{"Book", t("fixed"), "3000", "€"}}) {
            keys(QKeySequence(Qt::CTRL | Qt::Key_N));
            QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
            QVERIFY(app.type("projectNameField", c.name));
            QVERIFY(app.choose("projectClientChoice", "Ada"));
            QVERIFY(app.choose("projectContractChoice", c.contract));
            QVERIFY(app.type("projectPriceField", c.price));
            QVERIFY(app.choose("projectCurrencyChoice", c.currency));
            shot("project-01-create");
            QVERIFY(app.clickNamed("formActionBar"));
            QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/project_list"}));
        }
        QCOMPARE(field(lastBody("POST", "/projects"), "total_budget").toVariant().toDouble(), 3000.0);
        QTRY_COMPARE(cardTitles("projectCard").size(), 4);
        auto lines = [this](const QString &title) {
            QQuickItem *c = card("projectCard", title);
            QQuickItem *amount = app.find("amountLine", c);
            QQuickItem *kind = app.find("amountKind", c);
            return QStringList{amount->isVisible() ? amount->property("text").toString() : QString(),
                               kind->isVisible() ? kind->property("text").toString() : QString()};
        };
        QCOMPARE(lines("Site"), (QStringList{"$45.00", t("perHour")}));
        QCOMPARE(lines("Book"), (QStringList{"€3000.00", t("budget")}));
        QCOMPARE(lines("No Currency"), (QStringList{QString(), t("perHour")}));
        QCOMPARE(lines("No Amount"), (QStringList{QString(), QString()}));
        QCOMPARE(card("projectCard", "Site")->property("avatarText").toString(), QStringLiteral("A"));
        shot("project-02-list");

        // Finishing: the Passive tint, no finish button, behind the Active ones.
        QQuickItem *site = card("projectCard", "Site");
        const QColor activeColour = site->property("color").value<QColor>();
        QVERIFY(app.click(app.find("finishProjectButton", site)));
        QTRY_COMPARE(cardTitles("projectCard").last(), QStringLiteral("Site"));
        site = card("projectCard", "Site");
        QTRY_VERIFY(site->property("color").value<QColor>() != activeColour);
        QVERIFY(!app.find("finishProjectButton", site)->isVisible());
        QCOMPARE(lastBody("PUT", "/projects/" + QByteArray::number(card("projectCard", "Site")->property("projectId").toLongLong()))
                     .value("status")
                     .toString(),
                 QStringLiteral("Passive"));
        shot("project-03-list-finished");
    }

    void projectDetailTabsAndTheLogExport()
    {
        const qint64 ada = service.addClient("Ada");
        const qint64 site = service.addProject("Site", ada, 40, -1, "$");
        service.logs.append(QJsonObject{{"id", 1}, {"project_id", site}, {"second", 5400}, {"date", "2024-01-15"}, {"title", "Wireframes"}});
        service.logs.append(QJsonObject{{"id", 2}, {"project_id", site}, {"second", 1800}, {"date", "2024-01-16"}, {"title", "Review"}});
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        QTRY_VERIFY(card("projectCard", "Site"));
        QVERIFY(app.click(card("projectCard", "Site")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectDetailScreen"));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        // Two hours at 40 an hour.
        QTRY_COMPARE(app.onScreen("hoursLoggedValue")->property("text").toString(), QStringLiteral("2.0 h"));
        QCOMPARE(app.onScreen("projectAmountValue")->property("text").toString(), QStringLiteral("$80.00"));
        QVERIFY(!app.onScreen("exportLogsButton")->isVisible());
        shot("project-04-detail-overview");

        QVERIFY(app.clickNamed("projectTab1"));
        QTRY_VERIFY(app.onScreen("exportLogsButton")->isVisible());
        QTRY_COMPARE(visibleCards("logHistoryCard").size(), 2);
        QCOMPARE(app.onScreen("totalMinutesCard")->property("value").toString(), QStringLiteral("120"));
        shot("project-05-detail-logs");
        QVERIFY(app.clickNamed("projectTab2"));
        QTRY_VERIFY(!app.onScreen("exportLogsButton")->isVisible());
        shot("project-06-detail-transactions");
        QVERIFY(app.clickNamed("projectTab1"));
        QTRY_VERIFY(app.onScreen("exportLogsButton")->isVisible());

        // The export dialog: pick 1 to 31 January 2024, export.
        QVERIFY(app.clickNamed("exportLogsButton"));
        QTRY_VERIFY(app.onScreen("exportStartDate"));
        shot("project-07-export-dialog");
        QVERIFY(pickDate(app.onScreen("exportStartDate"), QDate(2024, 1, 1)));
        QVERIFY(pickDate(app.onScreen("exportEndDate"), QDate(2024, 1, 31)));
        QCOMPARE(app.find("dateText", app.onScreen("exportStartDate"))->property("text").toString(),
                 QStringLiteral("01/01/2024"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(requestCount("POST", "/export-log-data-project"), 1);
        QCOMPARE(lastBody("POST", "/export-log-data-project"),
                 (QJsonObject{{"project_id", site}, {"start_date", "2024-1-1"}, {"end_date", "2024-1-31"}}));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(app.platform.urls->launched, QList<QUrl>{QUrl(service.exportUrl)});
        // ... and the window says where the file comes from.
        auto &notices = QuickDialogPresenter::instance();
        QTRY_VERIFY(notices.snackbarVisible());
        QCOMPARE(notices.snackbarMessage(), t("workLogOpensInBrowser").arg(service.exportUrl));
    }

    // The export shows that it runs, and what became of it: a refused export
    // keeps the dialog with the reason under the dates; a file whose address
    // nothing on the machine took gives that address instead of a notice
    // that a browser downloads it.
    void workLogExportShowsItsProgressAndResult_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
    }
    void workLogExportShowsItsProgressAndResult()
    {
        QFETCH(QString, language);
        const qint64 ada = service.addClient("Ada");
        const qint64 site = service.addProject("Site", ada, 40, -1, "$");
        service.logs.append(QJsonObject{{"id", 1}, {"project_id", site}, {"second", 5400}, {"date", "2024-01-15"}, {"title", "Wireframes"}});
        service.refuseNextExport = QStringLiteral("The export is not ready");
        QVERIFY(start());
        useLanguage(language);
        QStringList notices; // shown from here on
        auto &presenter = QuickDialogPresenter::instance();
        connect(&presenter, &QuickDialogPresenter::snackbarChanged, this, [&] {
            if (presenter.snackbarVisible() && !notices.contains(presenter.snackbarMessage()))
                notices.append(presenter.snackbarMessage());
        });
        open("/project_list", "projectListScreen");
        QTRY_VERIFY(card("projectCard", "Site"));
        QVERIFY(app.click(card("projectCard", "Site")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectDetailScreen"));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        QVERIFY(app.clickNamed("projectTab1"));
        QTRY_VERIFY(app.onScreen("exportLogsButton")->isVisible());
        QVERIFY(app.clickNamed("exportLogsButton"));
        QTRY_VERIFY(inWindow("exportStartDate"));
        QQuickItem *busyLine = AppHarness::findItem(app.view->contentItem(), "exportBusy", false);
        QVERIFY(busyLine && !busyLine->isVisible());
        // The busy line comes and goes with each export.
        QList<bool> shownWhileBusy;
        const auto watch = connect(busyLine, &QQuickItem::visibleChanged, this,
                                   [&] { shownWhileBusy.append(busyLine->isVisible()); });

        // Refused: the service's reason on top, then the dialog says it
        // gave no file and stays for another try.
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(shownWhileBusy.size() >= 2);
        QCOMPARE(shownWhileBusy.mid(0, 2), (QList<bool>{true, false}));
        QTRY_COMPARE(textOf(topDialogItem("dialogMessage")), QStringLiteral("The export is not ready"));
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(inWindow("exportFailure"));
        QCOMPARE(textOf(inWindow("exportFailure")), t("exportLogFailed"));
        QVERIFY(app.platform.urls->launched.isEmpty());
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            app.view->resize(size);
            shot(QStringLiteral("project-export-failed-%1-%2").arg(language).arg(size.width()));
        }
        app.view->resize(1280, 800);

        // The file, handed to a system that opens nothing: its address.
        app.platform.urls->accepts = false;
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(inWindow("unopenedAddress"));
        disconnect(watch);
        QVERIFY(!Get::find<ProjectPageController>()->logExport()->busy());
        QCOMPARE(textOf(inWindow("unopenedAddress")), service.exportUrl);
        QCOMPARE(textOf(topDialogItem("dialogTitle")), t("browserNotOpened"));
        QTRY_VERIFY(!inWindow("exportStartDate")); // the export dialog is closed
        presenter.disconnect(this);
        QCOMPARE(notices, QStringList()); // no notice that a browser downloads it
        shot(QStringLiteral("project-export-unopened-%1").arg(language));
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(requestCount("POST", "/export-log-data-project"), 2);
    }

    // The date field shows no date until one is picked, and saves what it
    // shows; a field left alone saves nothing.
    void dateFieldSavesWhatItShows()
    {
        service.addClient("Ada");
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        QTRY_VERIFY(!Get::find<ClientController>()->clients().empty());
        QVERIFY(app.clickNamed("addProjectButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QQuickItem *startField = app.onScreen("projectStartDate");
        QCOMPARE(app.find("dateText", startField)->property("text").toString(), t("selectDate"));
        QVERIFY(pickDate(startField, QDate(2024, 3, 5)));
        QCOMPARE(app.find("dateText", startField)->property("text").toString(), QStringLiteral("03/05/2024"));
        QCOMPARE(app.find("dateText", app.onScreen("projectEndDate"))->property("text").toString(), t("selectDate"));
        QVERIFY(app.type("projectNameField", "Dated"));
        QVERIFY(app.choose("projectClientChoice", "Ada"));
        QVERIFY(app.choose("projectContractChoice", t("hourly")));
        QVERIFY(app.choose("projectCurrencyChoice", "$"));
        shot("project-08-create-dated");
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(requestCount("POST", "/projects"), 1);
        const QJsonObject body = lastBody("POST", "/projects");
        QVERIFY2(field(body, "start_date").toString().startsWith("2024-03-05"),
                 qPrintable(field(body, "start_date").toString()));
        QVERIFY(field(body, "end_date").isUndefined());
    }

    // The create form refuses unchosen drop-downs; the edit form of a
    // project whose client is gone starts with the client choice empty and
    // required; its overview shows no avatar and "-".
    void projectFormsAndAMissingClient()
    {
        const qint64 ada = service.addClient("Ada");
        const qint64 orphan = service.addProject("Orphan", ada, 10, -1, "$");
        service.clients.remove(ada);
        service.projects[orphan] = service.withClientName(service.projects[orphan]);
        QVERIFY(start());
        service.addClient("Bea");
        open("/project_list", "projectListScreen");
        QTRY_VERIFY(card("projectCard", "Orphan"));
        QCOMPARE(card("projectCard", "Orphan")->property("avatarText").toString(), QString());

        QVERIFY(app.click(card("projectCard", "Orphan")));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        QVERIFY(!app.onScreen("projectClientAvatar")->isVisible());
        QCOMPARE(app.onScreen("projectClientName")->property("text").toString(), QStringLiteral("-"));
        shot("project-09-overview-no-client");
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectListScreen"));

        QVERIFY(app.click(app.find("editProjectButton", card("projectCard", "Orphan"))));
        QTRY_VERIFY(app.onScreen("editProjectForm"));
        QTRY_COMPARE(app.find("textField", app.onScreen("projectNameField"))->property("text").toString(),
                     QStringLiteral("Orphan"));
        QQuickItem *client = app.onScreen("projectClientChoice");
        QCOMPARE(client->property("selectedIndex").toInt(), -1);
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(client->property("errorText").toString(), t("fieldIsRequired"));
        QCOMPARE(requestCount("PUT", "/projects/" + QByteArray::number(orphan)), 0);
        shot("project-10-edit-client-gone");
    }

    void searchAndKeys()
    {
        service.addClient(QStringLiteral("Şule Yılmaz"));
        service.addClient(QStringLiteral("Işık Demir"));
        service.addClient(QStringLiteral("Ada"));
        QVERIFY(start());
        open("/client_list", "clientListScreen");
        QTRY_COMPARE(cardTitles("clientCard").size(), 3);

        keys(QKeySequence(Qt::CTRL | Qt::Key_F));
        QQuickItem *search = app.find("searchText", app.onScreen("clientSearch"));
        QTRY_VERIFY(search->hasActiveFocus());
        for (const char ch : QByteArray("SULE"))
            QTest::keyClick(app.view.get(), ch);
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{QStringLiteral("Şule Yılmaz")});
        shot("client-12-search");
        search->setProperty("text", QStringLiteral("isik"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{QStringLiteral("Işık Demir")});
        search->setProperty("text", QStringLiteral("zzz"));
        QTRY_VERIFY(app.onScreen("clientListEmpty")->isVisible());
        search->setProperty("text", QString());
        QTRY_COMPARE(cardTitles("clientCard").size(), 3);

        // Delete on a focused card asks; Escape closes the dialog, then
        // goes back.
        card("clientCard", "Ada")->forceActiveFocus();
        QTest::keyClick(app.view.get(), Qt::Key_Delete);
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(router().currentPath(), QStringLiteral("/client_list"));

        keys(QKeySequence(Qt::CTRL | Qt::Key_N));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));

        // Projects are found by their client's name too.
        service.addProject("Site", 100, 10, -1, "$");
        service.addProject("Book", 102, 10, -1, "$");
        Get::find<ProjectController>()->setProjects();
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 2);
        app.find("searchText", app.onScreen("projectSearch"))->setProperty("text", QStringLiteral("şule"));
        QTRY_COMPARE(cardTitles("projectCard"), QStringList{"Site"});
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
    }

    // Every screen and sheet in Turkish.
    void turkishScreens()
    {
        const qint64 ada = service.addClient(QStringLiteral("Ayşe Kaya"), "ayse@example.com");
        const qint64 site = service.addProject(QStringLiteral("Web Sitesi"), ada, 250, -1, QStringLiteral("₺"));
        service.addProject(QStringLiteral("Kitap"), ada, -1, 12000, QStringLiteral("€"));
        service.logs.append(QJsonObject{{"id", 1}, {"project_id", site}, {"second", 7200}, {"date", "2024-01-15"}, {"title", "Taslak"}});
        QVERIFY(start());
        useLanguage("tr");
        open("/client_list", "clientListScreen");
        QTRY_VERIFY(card("clientCard", QStringLiteral("Ayşe Kaya")));
        QCOMPARE(card("clientCard", QStringLiteral("Ayşe Kaya"))->property("subtitle").toString(), QStringLiteral("2 proje"));
        shot("tr-client-01-list");
        QVERIFY(app.click(card("clientCard", QStringLiteral("Ayşe Kaya"))));
        QTRY_VERIFY(app.onScreen("clientDetailTabs") && app.onScreen("clientDetailTabs")->isVisible());
        shot("tr-client-02-detail");
        QVERIFY(app.clickNamed("clientTab1"));
        QTRY_COMPARE(visibleCards("projectCard").size(), 2);
        shot("tr-client-03-projects");
        QVERIFY(app.click(app.find("appBarTrailing", app.currentScreen())));
        QTRY_VERIFY(inWindow("optionEditClient"));
        shot("tr-client-04-options");
        QVERIFY(app.click(inWindow("optionEditClient")));
        QTRY_VERIFY(app.onScreen("editClientForm"));
        shot("tr-client-05-edit");
        open("/create_client", "createClientScreen");
        shot("tr-client-06-create");
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 2);
        shot("tr-project-01-list");
        QVERIFY(app.click(card("projectCard", QStringLiteral("Web Sitesi"))));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        shot("tr-project-02-overview");
        QVERIFY(app.clickNamed("projectTab1"));
        QTRY_COMPARE(visibleCards("logHistoryCard").size(), 1);
        shot("tr-project-03-logs");
        QVERIFY(app.clickNamed("exportLogsButton"));
        QTRY_VERIFY(app.onScreen("exportStartDate"));
        shot("tr-project-04-export");
        QVERIFY(app.click(app.find("dateBox", app.onScreen("exportStartDate"))));
        QTRY_VERIFY(inWindow("monthWheel"));
        shot("tr-project-05-date-wheels");
        QVERIFY(app.click(inWindow("datePickerSelect")));
        QTRY_VERIFY(!inWindow("monthWheel"));
        QVERIFY(app.clickNamed("dialogCancel"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        open("/edit_project?project_id=" + QString::number(site), "editProjectScreen");
        QTRY_VERIFY(app.onScreen("editProjectForm"));
        shot("tr-project-06-edit");
        open("/create_project", "createProjectScreen");
        shot("tr-project-07-create");
        useLanguage("en");
    }
};

QTEST_MAIN(TestClientScreens)
#include "tst_client_screens.moc"
