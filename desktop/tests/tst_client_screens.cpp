// The client screens in a real 1280 x 800 offscreen window, started the way
// the host starts them, signed in from a stored session, against an in-memory
// service on the scripted HTTPS peer. Each case drives a flow with clicks,
// typing and keys, checks what the user sees and what went to the service,
// and saves screenshots (English and Turkish, the project screens included).

#include "record_screens_fixture.h"
#include "controllers/client_page_controller.h"
#include "controllers/project_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "global_components/quick_dialog_presenter.h"
#include <QColor>
#include <QQuickItem>

#include <QColor>

using namespace brivane;
using namespace brivane::testing;

// QObject has to be the first base for moc; the fixture adds the window and the record service. A
// case puts its records into the service before start(), so the first lists the window loads
// already contain them.
class TestClientScreens : public QObject, public RecordScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A new RecordService drops the records and any refusal still pending, and sets nextId back to
    // 100. That is why the cases can name paths such as "/clients/100". The assignment keeps the
    // object's address, which the installed handler has captured.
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
        // requestCount() compares the whole path: a create goes to "/clients", without the
        // trailing slash.
        QCOMPARE(requestCount("POST", "/clients"), 0);
        shot("client-02-create-required");

        QVERIFY(app.type("clientNameField", "Ada Lovelace"));
        QVERIFY(app.type("clientPhoneField", "5551234"));
        QVERIFY(app.type("clientEmailField", "ada@example.com"));
        QVERIFY(app.clickNamed("formActionBar"));
        // Comparing the whole stack shows that the create screen has left it, so going back from
        // the list leads to the dashboard. The outer parentheses keep the macro from splitting the
        // list at its comma.
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(lastBody("POST", "/clients").value("name").toString(), QStringLiteral("Ada Lovelace"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{"Ada Lovelace"});
        QQuickItem *ada = card("clientCard", "Ada Lovelace");
        QCOMPARE(ada->property("subtitle").toString(), QStringLiteral("0 projects"));
        // The avatar shows the initials: "Ada Lovelace" gives "AL".
        QCOMPARE(ada->property("avatarText").toString(), QStringLiteral("AL"));
        shot("client-03-list");

        // The detail screen and its three tabs.
        QVERIFY(app.click(ada));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        // onScreen() may find nothing while the page is being built, so the item is tested before
        // its visibility.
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
        // The sheet lies in the window's overlay, outside the current screen, so it is looked up
        // with inWindow().
        QTRY_VERIFY(inWindow("optionEditClient"));
        shot("client-07-options-sheet");
        QVERIFY(app.click(inWindow("optionEditClient")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("editClientScreen"));
        QTRY_VERIFY(app.onScreen("editClientForm"));
        QQuickItem *name = app.find("textField", app.onScreen("clientNameField"));
        // Typing waits until the form has been filled from the record, so that a late fill cannot
        // replace the new name.
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Ada Lovelace"));
        shot("client-08-edit");
        // The typed text replaces the old name rather than following it, as the request checked
        // below holds just "Ada King".
        QVERIFY(app.type("clientNameField", "Ada King"));
        QTest::keyClick(app.view.get(), Qt::Key_Return); // Enter submits
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/client_detail"));
        // The service numbers records from 100 and this client is the first one created, so its
        // update goes to "/clients/100".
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
        // The detail screen leaves the stack together with its record, so going back cannot reach
        // a deleted client.
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(requestCount("DELETE", "/clients/100"), 1);
        QTRY_VERIFY(cardTitles("clientCard").isEmpty());
    }

    void deleteFromTheCardAsksFirst()
    {
        // Bea gets id 100 and Cem 101. The service keeps clients in a map ordered by id, so it
        // lists them in this order.
        service.addClient("Bea");
        service.addClient("Cem");
        QVERIFY(start());
        open("/client_list", "clientListScreen");
        QTRY_COMPARE(cardTitles("clientCard"), (QStringList{"Bea", "Cem"}));
        // Cancel keeps it.
        QVERIFY(app.click(app.find("deleteClientButton", card("clientCard", "Bea"))));
        QTRY_VERIFY(app.onScreen("dialogCancel"));
        QVERIFY(app.clickNamed("dialogCancel"));
        // The backdrop must be gone before the next click, or it could still cover the card.
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(requestCount("DELETE", "/clients/100"), 0);
        // Confirm removes it once the service agrees.
        QVERIFY(app.click(app.find("deleteClientButton", card("clientCard", "Bea"))));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{"Cem"});
        // The count runs from the start of the case, so a total of one also shows that the
        // cancelled attempt sent nothing.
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
        // The service uses this message up on the next POST or PUT outside the export path. It is
        // set once the form is open so that no earlier write takes it.
        service.refuseNextWrite = QStringLiteral("The name is too long.");
        QVERIFY(app.type("clientNameField", "Dora"));
        QVERIFY(app.clickNamed("formActionBar"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_VERIFY(app.onScreen("dialogMessage"));
        QTRY_COMPARE(app.onScreen("dialogMessage")->property("text").toString(), QStringLiteral("The name is too long."));
        // Two clicks gave one request, so the second was ignored while the first was under way.
        QCOMPARE(requestCount("POST", "/clients"), 1);
        shot("client-10-refused-save");
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(router().currentPath(), QStringLiteral("/create_client"));
        QCOMPARE(app.find("textField", app.onScreen("clientNameField"))->property("text").toString(),
                 QStringLiteral("Dora"));
        // The busy state has to end after a refusal too, or the form would ignore the second try
        // as it ignored the second click.
        QVERIFY(!Get::find<ClientPageController>()->createFormKey()->busy());
        // The second try goes through.
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        // One refused request and one accepted make two. The refusal returns before an id is
        // taken, so the stored client still gets id 100.
        QCOMPARE(requestCount("POST", "/clients"), 2);
    }

    void staleLinksSayTheRecordIsGone_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("backTo");
        // Ids start at 100 and the case adds two records, so the service answers 404 for 999. Each
        // row runs as a case of its own, with init() and cleanup() around it.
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
        // The inner call runs first, so Ada gets id 100 and Site 101. A budget of -1 leaves that
        // key out. With real records present, the screen has to report one missing id, not an
        // empty service.
        service.addProject("Site", service.addClient("Ada"), 30, -1, "$");
        QVERIFY(start());
        open(route, screen);
        QTRY_VERIFY(app.onScreen(missing) && app.onScreen(missing)->isVisible());
        // The spinner may be absent or hidden; either way the page has stopped loading.
        QVERIFY(!app.onScreen("loadingSpinner") || !app.onScreen("loadingSpinner")->isVisible());
        // The picture has a fixed name, so a single row saves it.
        if (QTest::currentDataTag() == QLatin1String("client detail"))
            shot("client-11-missing");
        QVERIFY(app.click(app.find("recordMissingBack", app.onScreen(missing))));
        // The stack held the dashboard and the stale page. The button puts the matching list in
        // that page's place, although the list was never opened in this case.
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
        // Keeps a point 10 pixels inside the card as window coordinates, not the card itself,
        // because the later click has to test the place and not the item.
        const QPoint firstCard = card("clientCard", "Ada")->mapToScene({10, 10}).toPoint();

        QVERIFY(app.click(card("clientCard", "Ada")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("emailValue")->property("text").toString(), QStringLiteral("ada@example.com"));
        // Opening the client reads "/clients/100", a different path from the list's, so the list
        // load is not counted here.
        QTRY_COMPARE(requestCount("GET", "/clients/100"), 1);
        // The service records a request before its answer has been handled, so the loaded flag is
        // waited for separately.
        QTRY_VERIFY(Get::find<ClientController>()->findClient(100)->detailLoaded);
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        // Compared once after settling. A retry would also pass if the cards stood in the wrong
        // order for a moment.
        QCOMPARE(cardTitles("clientCard"), order);
        // Going back must not replace the full record with the shorter one from the list.
        QVERIFY(Get::find<ClientController>()->findClient(100)->detailLoaded);

        // The first card's place still opens Ada; the second opens Bea.
        QTest::mouseClick(app.view.get(), Qt::LeftButton, Qt::NoModifier, firstCard);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Ada"));
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        // This click goes through the card item, while the one for Ada used the stored point, so
        // both position and item are covered.
        QVERIFY(app.click(card("clientCard", "Bea")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QTRY_COMPARE(app.onScreen("clientName")->property("text").toString(), QStringLiteral("Bea"));
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        QCOMPARE(cardTitles("clientCard"), order);
    }

    // Every screen and sheet in Turkish.
    void turkishScreens()
    {
        const qint64 ada = service.addClient(QStringLiteral("Ayşe Kaya"), "ayse@example.com");
        // One project has an hourly rate and no budget, the other a budget and no rate, so the
        // pictures show both kinds. The ids are 100 for the client, then 101 and 102.
        const qint64 site = service.addProject(QStringLiteral("Web Sitesi"), ada, 250, -1, QStringLiteral("₺"));
        service.addProject(QStringLiteral("Kitap"), ada, -1, 12000, QStringLiteral("€"));
        // The entry carries the id of "Web Sitesi", so it appears in that project's log tab. Its
        // 7200 seconds are two hours.
        service.logs.append(QJsonObject{{"id", 1}, {"project_id", site}, {"second", 7200}, {"date", "2024-01-15"}, {"title", "Taslak"}});
        QVERIFY(start());
        // The language changes while the window is open, so the screens opened from here on are
        // built in Turkish.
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
        // open() pushes on top of the edit screen without closing it, so the stack grows through
        // the rest of the case.
        open("/create_client", "createClientScreen");
        shot("tr-client-06-create");
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 2);
        shot("tr-project-01-list");
        QVERIFY(app.click(card("projectCard", QStringLiteral("Web Sitesi"))));
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        shot("tr-project-02-overview");
        QVERIFY(app.clickNamed("projectTab1"));
        // One card is expected because the service holds a single log and it belongs to this
        // project.
        QTRY_COMPARE(visibleCards("logHistoryCard").size(), 1);
        shot("tr-project-03-logs");
        QVERIFY(app.clickNamed("exportLogsButton"));
        QTRY_VERIFY(app.onScreen("exportStartDate"));
        shot("tr-project-04-export");
        QVERIFY(app.click(app.find("dateBox", app.onScreen("exportStartDate"))));
        // The date wheels open above the export dialog, so two layers are stacked from here.
        QTRY_VERIFY(inWindow("monthWheel"));
        shot("tr-project-05-date-wheels");
        // The layers close from the top down: the wheels first, then the export dialog. Cancelling
        // the dialog ends it without asking for an export.
        QVERIFY(app.click(inWindow("datePickerSelect")));
        QTRY_VERIFY(!inWindow("monthWheel"));
        QVERIFY(app.clickNamed("dialogCancel"));
        // The next screen is pushed once the backdrop has gone, so that no dialog is left over it
        // in the pictures.
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        open("/edit_project?project_id=" + QString::number(site), "editProjectScreen");
        QTRY_VERIFY(app.onScreen("editProjectForm"));
        shot("tr-project-06-edit");
        open("/create_project", "createProjectScreen");
        shot("tr-project-07-create");
        // The translations are shared through allTranslations(), so English is put back for
        // whatever runs next.
        useLanguage("en");
    }
};

// Creates the application object and runs the slots in the order they are declared. The class is
// declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestClientScreens)

#include "tst_client_screens.moc"
