// The project screens (list, detail tabs, the work-log export, the forms) in
// a real offscreen window against the in-memory record service, driven as
// a user drives them.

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

// The tests put records into the in-memory service, start the window, work through clicks and
// keys, and then check both ends: what the screen shows and what request the service received.
// Records added before start() are there from the beginning; those added later reach an already
// running program. QObject has to stay the first base, because moc requires it of a class with
// several bases.
class TestProjectScreens : public QObject, public RecordScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A new service drops the records, the counted requests and a pending refusal of the test
    // before. It also starts the ids again, and searchAndKeys() depends on that when it names
    // clients by 100 and 102.
    void init() { service = RecordService{}; }
    // Runs after a failed check as well, so the next test does not meet the old window.
    void cleanup() { app.tearDown(); }

    void projectsOfEveryKindOnTheList()
    {
        // In addProject() the first number is the price per hour and -1 leaves an amount out. The
        // three projects thus have a price without a currency, a currency without a price, and
        // both.
        const qint64 ada = service.addClient("Ada");
        service.addProject("No Currency", ada, 20, -1, QString());
        service.addProject("No Amount", ada, -1, -1, "$");
        service.addProject("Site", ada, 45, -1, "$");
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 3);
        // The create form offers the clients that the controller holds, so they must have arrived
        // before "Ada" can be chosen.
        QTRY_VERIFY(!Get::find<ClientController>()->clients().empty());

        // A fixed project through the create form.
        struct Case {
            QString name, contract, price, currency;
        };
        // The loop starts and ends on the project list, so a row needs no preparation of its own.
        // The drop-downs are chosen by the text they show, which is why the contract is given as a
        // translated word.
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
            // Saving removes the form from the stack and leaves the list on top, so going back
            // does not lead into the saved form.
            QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/project_list"}));
        }
        QCOMPARE(field(lastBody("POST", "/projects"), "total_budget").toVariant().toDouble(), 3000.0);
        QTRY_COMPARE(cardTitles("projectCard").size(), 4);
        // Gives the amount and the word below it as the user sees them: a hidden line counts as an
        // empty string, whatever text it still holds.
        auto lines = [this](const QString &title) {
            QQuickItem *c = card("projectCard", title);
            QQuickItem *amount = app.find("amountLine", c);
            QQuickItem *kind = app.find("amountKind", c);
            return QStringList{amount->isVisible() ? amount->property("text").toString() : QString(),
                               kind->isVisible() ? kind->property("text").toString() : QString()};
        };
        QCOMPARE(lines("Site"), (QStringList{"$45.00", t("perHour")}));
        QCOMPARE(lines("Book"), (QStringList{"€3000.00", t("budget")}));
        // Without a currency the amount is hidden but the kind stays; without an amount both lines
        // go.
        QCOMPARE(lines("No Currency"), (QStringList{QString(), t("perHour")}));
        QCOMPARE(lines("No Amount"), (QStringList{QString(), QString()}));
        // The letter comes from the client, Ada, not from the project's name, which would give
        // "S".
        QCOMPARE(card("projectCard", "Site")->property("avatarText").toString(), QStringLiteral("A"));
        shot("project-02-list");

        // Finishing: the Passive tint, no finish button, behind the Active ones.
        QQuickItem *site = card("projectCard", "Site");
        // Kept from before the finish, so that the check asks only for a different tint and does
        // not fix a colour value.
        const QColor activeColour = site->property("color").value<QColor>();
        QVERIFY(app.click(app.find("finishProjectButton", site)));
        QTRY_COMPARE(cardTitles("projectCard").last(), QStringLiteral("Site"));
        // Looked up again, because the list has been reordered and the item found before need not
        // be the one that now shows this project.
        site = card("projectCard", "Site");
        QTRY_VERIFY(site->property("color").value<QColor>() != activeColour);
        QVERIFY(!app.find("finishProjectButton", site)->isVisible());
        // The id is read from the card, so the request is matched to the project that the card
        // stands for.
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
        // The two logs make 5400 + 1800 = 7200 seconds, which the screens show as 2.0 hours, as
        // 120 minutes and, at 40 an hour, as $80.00. Both dates lie inside the January range that
        // is exported below.
        service.logs.append(QJsonObject{{"id", 1}, {"project_id", site}, {"second", 5400}, {"date", "2024-01-15"}, {"title", "Wireframes"}});
        service.logs.append(QJsonObject{{"id", 2}, {"project_id", site}, {"second", 1800}, {"date", "2024-01-16"}, {"title", "Review"}});
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        QTRY_VERIFY(card("projectCard", "Site"));
        QVERIFY(app.click(card("projectCard", "Site")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectDetailScreen"));
        // The tabs may not exist yet while the page loads, so the pointer is tested before its
        // visibility is asked for.
        QTRY_VERIFY(app.onScreen("projectDetailTabs") && app.onScreen("projectDetailTabs")->isVisible());
        // Two hours at 40 an hour.
        QTRY_COMPARE(app.onScreen("hoursLoggedValue")->property("text").toString(), QStringLiteral("2.0 h"));
        QCOMPARE(app.onScreen("projectAmountValue")->property("text").toString(), QStringLiteral("$80.00"));
        // The export belongs to the work-log tab alone: the button is hidden on the overview and
        // is checked again on the transactions tab.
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
        // Waits for the request to arrive, since lastBody() below reads what the service has
        // received.
        QTRY_COMPARE(requestCount("POST", "/export-log-data-project"), 1);
        // The same day has two forms: the field shows 01/01/2024, while the request carries
        // 2024-1-1, year first and without leading zeros.
        QCOMPARE(lastBody("POST", "/export-log-data-project"),
                 (QJsonObject{{"project_id", site}, {"start_date", "2024-1-1"}, {"end_date", "2024-1-31"}}));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // Comparing the whole list shows that the service's address was opened exactly once and
        // nothing else with it.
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
        // The whole course runs once in English and once in Turkish, with the expected texts
        // looked up in the language of the row.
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
        // Only the next export is refused, so the second attempt in this test gets its file.
        service.refuseNextExport = QStringLiteral("The export is not ready");
        QVERIFY(start());
        useLanguage(language);
        QStringList notices; // shown from here on
        auto &presenter = QuickDialogPresenter::instance();
        // Notices are collected as they appear, because one could be gone again before a later
        // check looks for it. The signal may come more than once for the same notice, so a message
        // is kept only once.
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
        // The line has to be found while it is still hidden, so that its changes can be watched
        // from before the first export.
        QQuickItem *busyLine = AppHarness::findItem(app.view->contentItem(), "exportBusy", false);
        QVERIFY(busyLine && !busyLine->isVisible());
        // The busy line comes and goes with each export.
        QList<bool> shownWhileBusy;
        // The busy state can begin and end between two looks of a waiting check. Recording each
        // change catches even a very short one.
        const auto watch = connect(busyLine, &QQuickItem::visibleChanged, this,
                                   [&] { shownWhileBusy.append(busyLine->isVisible()); });

        // Refused: the service's reason on top, then the dialog says it
        // gave no file and stays for another try.
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(shownWhileBusy.size() >= 2);
        // Only the first two changes are compared, on and then off. An item's visibility also
        // follows that of its parents, so later entries need not come from the export.
        QCOMPARE(shownWhileBusy.mid(0, 2), (QList<bool>{true, false}));
        QTRY_COMPARE(textOf(topDialogItem("dialogMessage")), QStringLiteral("The export is not ready"));
        // Two dialogs are open now, the reason above the export dialog, and both have a confirm
        // button. Taking the top one closes the reason and leaves the export dialog with its
        // dates.
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(inWindow("exportFailure"));
        QCOMPARE(textOf(inWindow("exportFailure")), t("exportLogFailed"));
        // A refused export has no file, so no address may have been handed to the system.
        QVERIFY(app.platform.urls->launched.isEmpty());
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            app.view->resize(size);
            shot(QStringLiteral("project-export-failed-%1-%2").arg(language).arg(size.width()));
        }
        // Back to the usual size before the next click, so that the rest of the course does not
        // run in the last size photographed.
        app.view->resize(1280, 800);

        // The file, handed to a system that opens nothing: its address.
        app.platform.urls->accepts = false;
        // With the reason closed, the top dialog is the export dialog again, and its confirm
        // button makes the second attempt.
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(inWindow("unopenedAddress"));
        // The watch has done its work, and the line it follows goes away with the export dialog.
        disconnect(watch);
        QVERIFY(!Get::find<ProjectPageController>()->logExport()->busy());
        QCOMPARE(textOf(inWindow("unopenedAddress")), service.exportUrl);
        QCOMPARE(textOf(topDialogItem("dialogTitle")), t("browserNotOpened"));
        QTRY_VERIFY(!inWindow("exportStartDate")); // the export dialog is closed
        presenter.disconnect(this);
        // Both results were told in dialogs: the refusal under the dates, the unopened file by its
        // address. A notice in the snackbar would contradict them.
        QCOMPARE(notices, QStringList()); // no notice that a browser downloads it
        shot(QStringLiteral("project-export-unopened-%1").arg(language));
        QVERIFY(app.click(topDialogItem("dialogConfirm")));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // One refused and one answered request: closing the address dialog must not start another
        // export.
        QCOMPARE(requestCount("POST", "/export-log-data-project"), 2);
    }

    // The date field shows no date until one is picked, and saves what it
    // shows; a field left alone saves nothing.
    void dateFieldSavesWhatItShows()
    {
        service.addClient("Ada");
        QVERIFY(start());
        open("/project_list", "projectListScreen");
        // The client drop-down needs the loaded clients before the form is filled in.
        QTRY_VERIFY(!Get::find<ClientController>()->clients().empty());
        QVERIFY(app.clickNamed("addProjectButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QQuickItem *startField = app.onScreen("projectStartDate");
        QCOMPARE(app.find("dateText", startField)->property("text").toString(), t("selectDate"));
        QVERIFY(pickDate(startField, QDate(2024, 3, 5)));
        // 5 March is shown month first. Day and month differ here, so a swapped order would be
        // noticed, which 1 January could not show.
        QCOMPARE(app.find("dateText", startField)->property("text").toString(), QStringLiteral("03/05/2024"));
        // Picking the start must leave the end untouched, since the end is expected to be missing
        // from the request.
        QCOMPARE(app.find("dateText", app.onScreen("projectEndDate"))->property("text").toString(), t("selectDate"));
        // No price is typed: an hourly project can be saved without one.
        QVERIFY(app.type("projectNameField", "Dated"));
        QVERIFY(app.choose("projectClientChoice", "Ada"));
        QVERIFY(app.choose("projectContractChoice", t("hourly")));
        QVERIFY(app.choose("projectCurrencyChoice", "$"));
        shot("project-08-create-dated");
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(requestCount("POST", "/projects"), 1);
        const QJsonObject body = lastBody("POST", "/projects");
        // Only the beginning is compared, so a time after the date does not matter.
        QVERIFY2(field(body, "start_date").toString().startsWith("2024-03-05"),
                 qPrintable(field(body, "start_date").toString()));
        // isUndefined() holds for a missing key but not for a null, so an end date that was never
        // picked must not be sent at all.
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
        // The project was stored while Ada existed. Its client name is worked out again after her
        // removal, so the program gets a project whose client id leads to nobody.
        service.projects[orphan] = service.withClientName(service.projects[orphan]);
        QVERIFY(start());
        // With Bea there is another client on the service, and the edit form must not settle on
        // her in place of the missing one.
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
        // -1 means that nothing is chosen. Starting on some other entry would move the project to
        // that client on the next save.
        QCOMPARE(client->property("selectedIndex").toInt(), -1);
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(client->property("errorText").toString(), t("fieldIsRequired"));
        // Checked after the error has appeared, when the press has been dealt with: the form
        // stopped it and sent nothing.
        QCOMPARE(requestCount("PUT", "/projects/" + QByteArray::number(orphan)), 0);
        shot("project-10-edit-client-gone");
    }

    void searchAndKeys()
    {
        // The clients get the ids 100, 101 and 102 in this order; the projects added further down
        // refer to the first and the last.
        service.addClient(QStringLiteral("Şule Yılmaz"));
        service.addClient(QStringLiteral("Işık Demir"));
        service.addClient(QStringLiteral("Ada"));
        QVERIFY(start());
        open("/client_list", "clientListScreen");
        QTRY_COMPARE(cardTitles("clientCard").size(), 3);

        keys(QKeySequence(Qt::CTRL | Qt::Key_F));
        QQuickItem *search = app.find("searchText", app.onScreen("clientSearch"));
        // The keys below go to whatever has the focus, so the search field must have it before the
        // first letter is sent.
        QTRY_VERIFY(search->hasActiveFocus());
        // Plain capital letters have to find "Şule": the search ignores case and treats ş as s.
        for (const char ch : QByteArray("SULE"))
            QTest::keyClick(app.view.get(), ch);
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{QStringLiteral("Şule Yılmaz")});
        shot("client-12-search");
        // "isik" has to find "Işık", so the dotless ı counts as i, too. The text is set directly
        // from here on, as the typing itself is already covered.
        search->setProperty("text", QStringLiteral("isik"));
        QTRY_COMPARE(cardTitles("clientCard"), QStringList{QStringLiteral("Işık Demir")});
        search->setProperty("text", QStringLiteral("zzz"));
        QTRY_VERIFY(app.onScreen("clientListEmpty")->isVisible());
        search->setProperty("text", QString());
        QTRY_COMPARE(cardTitles("clientCard").size(), 3);

        // Delete on a focused card asks; Escape closes the dialog, then
        // goes back.
        card("clientCard", "Ada")->forceActiveFocus();
        // The key acts on the card that holds the focus, and it only opens the question: nothing
        // is deleted before the confirm button is pressed.
        QTest::keyClick(app.view.get(), Qt::Key_Delete);
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The first Escape was used up by the dialog, so the list is still the current page.
        QCOMPARE(router().currentPath(), QStringLiteral("/client_list"));

        keys(QKeySequence(Qt::CTRL | Qt::Key_N));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        // With no dialog open the same key leaves the form and returns to the list.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));

        // Projects are found by their client's name too.
        service.addProject("Site", 100, 10, -1, "$");
        service.addProject("Book", 102, 10, -1, "$");
        // The two projects were put into the service while the program was running, so the
        // controller has to load its list again.
        Get::find<ProjectController>()->setProjects();
        open("/project_list", "projectListScreen");
        QTRY_COMPARE(cardTitles("projectCard").size(), 2);
        app.find("searchText", app.onScreen("projectSearch"))->setProperty("text", QStringLiteral("şule"));
        // "Site" does not contain the searched word; it is found through client 100, Şule Yılmaz,
        // while "Book" belongs to Ada and drops out.
        QTRY_COMPARE(cardTitles("projectCard"), QStringList{"Site"});
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        // One Escape leaves the list although the search still holds text, and only the dashboard
        // remains: the client list opened earlier is not underneath.
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
    }

};

// Supplies main() and runs the private slots. The moc file is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestProjectScreens)

#include "tst_project_screens.moc"
