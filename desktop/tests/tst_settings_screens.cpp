// The settings screen and its language sheet in a real 1280 x 800 offscreen
// window, signed in against the scripted HTTPS service: every tile's action,
// signing out, the language switch and what the next start-up shows.

#include "controllers/auth_controller.h"
#include "controllers/settings_page_controller.h"
#include "data_controllers/config_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "helpers/tools_helper.h"
#include "settings_test_support.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QSignalSpy>

using namespace brivane;
using namespace brivane::testing;

class TestSettingsScreens : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }

    // Opens nothing: it only confirms that startSignedIn() has left the program on the settings
    // screen, which the tiles used next belong to.
    bool openSettings() { return app.screenName() == QStringLiteral("settingsScreen"); }

    // Tiles are named by id, so "export" finds settingsTile_export wherever the table puts it.
    QQuickItem *tile(const QString &id) { return app.onScreen(QStringLiteral("settingsTile_") + id); }
    QString tileLabel(const QString &id)
    {
        return textOf(app.find(QStringLiteral("settingsCellLabel"), tile(id)));
    }

private Q_SLOTS:
    // Runs after each test function, failed ones included. Requests still under way are settled
    // before the window and the service go.
    void cleanup()
    {
        settleNetwork(app);
        app.tearDown();
    }

    void showsTheUserTheTilesAndWhatTheProgramIs()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QTRY_COMPARE(textOf(app.onScreen("settingsUserEmail")), QStringLiteral("ada@example.com"));
        QCOMPARE(textOf(app.onScreen("settingsGreeting")), tr_("welcome") + ",");

        const QStringList ids{"password", "export", "delete", "language", "contact", "suggest", "rate"};
        const QStringList keys{"resetPassword", "exportYourData", "deleteAccount", "chooseLanguage",
                               "contactUsFeedback", "suggestFeature", "rateBrivane"};
        // The two lists run in parallel: ids[2], "delete", must carry the text of keys[2],
        // "deleteAccount". A new tile needs an entry at the same place in both.
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(tileLabel(ids[i]), tr_(keys[i].toLatin1()));
        // Three a row, in the table's order.
        QCOMPARE(tile("export")->mapToScene({}).y(), tile("password")->mapToScene({}).y());
        // mapToScene({}) gives a tile's top left corner. Export is second and shares the first row
        // with password; language is fourth and so begins the second row.
        QVERIFY(tile("language")->mapToScene({}).y() > tile("password")->mapToScene({}).y());
        QVERIFY(tile("export")->mapToScene({}).x() > tile("password")->mapToScene({}).x());

        // The about panel: version, build, the service in use, the licence.
        const QStringList about = Get::find<SettingsPageController>()->aboutLines();
        QCOMPARE(about.size(), 3);
        QVERIFY(about[0].contains("1.0.0") && about[0].contains("42"));
        QVERIFY(about[1].contains(app.peer->baseUrl().toString()));
        QVERIFY(about[2].contains("MIT"));
        QVERIFY(app.onScreen("aboutPanel")->isVisible());
        QVERIFY(!app.screenshot("settings-en").isEmpty());

        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage("tr")));
        // Compared with the Turkish words themselves and not with tr_(), which would follow the
        // program's own table and agree with it even if the text were wrong.
        QTRY_COMPARE(tileLabel("export"), QStringLiteral("Verileri Dışa Aktar"));
        QVERIFY(!app.screenshot("settings-tr").isEmpty());
    }

    void passwordTileOpensChangePasswordWithTheAddress()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        // Puts a different address into the shared input first, so the test passes only if the
        // tile writes the signed-in user's address over it.
        Get::find<MobileAuthController>()->emailInput()->setText("someone.else@example.com");
        QVERIFY(app.click(tile("password")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("changePasswordScreen"));
        QCOMPARE(router().routes(), (QStringList{"/settings", "/change_password"}));
        QCOMPARE(Get::find<MobileAuthController>()->emailInput()->text(), QStringLiteral("ada@example.com"));
        QVERIFY(textOf(app.onScreen("changingLine")).contains("ada@example.com"));
    }

    void exportSaysPleaseWaitWhileItRunsThenOffersTheDownload()
    {
        QVERIFY(startSignedIn(app));
        const QString address = app.peer->baseUrl().toString() + "/files/export-7.zip";
        app.answer("GET", "/export-data", 200, QJsonObject{{"export_data_url", address}});
        QVERIFY(openSettings());
        QQuickItem *label = app.find("settingsCellLabel", tile("export"));
        QStringList shown;
        // Notes the label at each change of the loading state. The waiting text may be gone before
        // a check could look for it, so it is caught as it happens.
        QMetaObject::Connection watch = connect(Get::find<MobileAuthController>(),
                                                &MobileAuthController::isLoadingChanged, this,
                                                [&] { shown.append(textOf(label)); });

        QVERIFY(app.click(tile("export")));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        // The handler refers to two local variables, so it must not outlive this function; cutting
        // it here also keeps later loading changes out of the list.
        disconnect(watch);
        // Exactly two entries are expected: the waiting text when loading begins and the usual
        // label when it ends.
        QCOMPARE(shown, (QStringList{tr_("pleaseWait") + "...", tr_("exportYourData")}));
        QCOMPARE(textOf(app.onScreen("dialogMessage")), tr_("yourDataExported"));
        QCOMPARE(textOf(app.onScreen("dialogConfirm")), tr_("downloadYourData"));

        // The file reaches the user through the browser, the desktop's way.
        QVERIFY(app.clickNamed("dialogConfirm"));
        // Comparing the whole list shows both that the address is right and that it was opened
        // once.
        QTRY_COMPARE(app.platform.urls->launched, (QList<QUrl>{QUrl(address)}));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // ... and the window says where the download comes from.
        auto &notices = QuickDialogPresenter::instance();
        QTRY_VERIFY(notices.snackbarVisible());
        QCOMPARE(notices.snackbarMessage(), tr_("exportOpensInBrowser").arg(address));
    }

    // Nothing on the machine took what an action handed over (no browser for
    // the export, no mail program for the support mail): the window says it
    // failed and shows the address, selectable and copyable; no notice says
    // the browser is downloading or thanks for a mail nobody will send.
    void actionNothingTookSaysItFailedAndGivesTheAddress_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tileId");
        QTest::addColumn<bool>("confirmFirst"); // the export's own dialog comes first
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("address"); // "" here: the export's address
        // Two languages with two tiles each make four rows; the language is part of the row's name
        // so that a failure can be told apart.
        for (const QString language : {"en", "tr"}) {
            QTest::addRow("export without a browser, %s", qPrintable(language))
                << language << "export" << true << "browserNotOpened" << "openAddressYourself" << QString();
            QTest::addRow("support without a mail program, %s", qPrintable(language))
                << language << "contact" << false << "supportFeedback" << "mailNotOpened"
                << Tools::supportEmailAddress;
        }
    }
    void actionNothingTookSaysItFailedAndGivesTheAddress()
    {
        QFETCH(QString, language);
        QFETCH(QString, tileId);
        QFETCH(bool, confirmFirst);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, address);
        QVERIFY(startSignedIn(app));
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
        // The _data function runs before startSignedIn(), so the export's address, built on the
        // service's base address, can be filled in only here.
        if (address.isEmpty())
            address = app.peer->baseUrl().toString() + "/files/export-7.zip";
        app.answer("GET", "/export-data", 200, QJsonObject{{"export_data_url", address}});
        app.platform.urls->accepts = false; // handed over; nothing opens it
        // Collects each message that becomes visible, once, so a notice that has come and gone
        // before the end of the test still counts against the empty list expected there.
        QStringList notices; // shown from here on
        auto &presenter = QuickDialogPresenter::instance();
        connect(&presenter, &QuickDialogPresenter::snackbarChanged, this, [&] {
            if (presenter.snackbarVisible() && !notices.contains(presenter.snackbarMessage()))
                notices.append(presenter.snackbarMessage());
        });
        QVERIFY(openSettings());
        QVERIFY(app.click(tile(tileId)));
        // The export first offers its download in a dialog of its own; the support mail is handed
        // over as soon as the tile is pressed.
        if (confirmFirst) {
            QTRY_COMPARE(textOf(app.onScreen("dialogConfirm")), tr_("downloadYourData"));
            QVERIFY(app.clickNamed("dialogConfirm"));
        }
        // The search is limited to the topmost dialog, because object names such as dialogConfirm
        // are shared by all the dialogs and the export's own may still be closing beneath.
        QTRY_VERIFY(inTopDialog(app, "unopenedAddress"));
        // The attempt is recorded although nothing accepted it, and there must be just one: no
        // second try behind the user's back.
        QCOMPARE(app.platform.urls->launched.size(), 1);
        QCOMPARE(textOf(inTopDialog(app, "dialogTitle")), tr_(title.toLatin1()));
        QCOMPARE(textOf(inTopDialog(app, "unopenedMessage")), tr_(message.toLatin1()));
        QQuickItem *field = inTopDialog(app, "unopenedAddress");
        QCOMPARE(textOf(field), address);
        // The address can be selected with the mouse but not altered, so what the user copies by
        // hand is what the program tried to open.
        QVERIFY(field->property("readOnly").toBool());
        QVERIFY(field->property("selectByMouse").toBool());

        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            app.view->resize(size);
            QVERIFY(!app.screenshot(QStringLiteral("settings-unopened-%1-%2-%3")
                                        .arg(tileId, language).arg(size.width()))
                         .isEmpty());
        }
        // The support address is the same in both languages, so without this the Turkish row could
        // pass on what the English row had copied.
        QGuiApplication::clipboard()->clear();
        QVERIFY(app.click(inTopDialog(app, "copyAddressButton")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
        // The button itself confirms the copy by changing its caption; no notice is used, which
        // the empty list below also requires.
        QTRY_COMPARE(textOf(inTopDialog(app, "copyAddressButton")), tr_("addressCopied"));

        QVERIFY(app.click(inTopDialog(app, "dialogConfirm")));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The presenter outlives this function while the handler refers to its local list, so the
        // connection is cut before the function returns.
        presenter.disconnect(this);
        QCOMPARE(notices, QStringList()); // neither "downloading" nor "thanks"
    }

    void deleteAsksDeletesAndEndsOnAuth()
    {
        QVERIFY(startSignedIn(app));
        app.answer("DELETE", "/user", 200, QJsonObject{{"result", true}});
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("delete")));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), tr_("deleteAccount"));
        // Nothing may be sent while the question is still open; the request is counted again, and
        // must be exactly one, after the confirmation.
        QVERIFY(requestsTo(app, "DELETE", "/user").isEmpty());
        QVERIFY(!app.screenshot("settings-delete-dialog-en").isEmpty());

        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(textOf(inTopDialog(app, "dialogMessage")), tr_("successfullyDeleted"));
        QCOMPARE(requestsTo(app, "DELETE", "/user").size(), 1);
        // The caption tells this closing dialog from the question before it, whose button has the
        // same object name.
        QCOMPARE(textOf(inTopDialog(app, "dialogConfirm")), tr_("seeYou") + "!");
        QVERIFY(app.click(inTopDialog(app, "dialogConfirm")));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // Nothing of the deletion stays over the sign-in screen.
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The route alone would not prove it: the controller must have let go of the deleted user
        // as well.
        QVERIFY(!Get::find<CoreAuthController>()->getUser());
    }

    void contactComposesTheSupportMail()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("contact")));
        QTRY_COMPARE(app.platform.urls->launched.size(), 1);
        // The mail is handed over as a mailto address through the same recorded list as the
        // export's download.
        const QUrl mail = app.platform.urls->launched.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QVERIFY(mail.toString(QUrl::FullyDecoded).contains("Brivane " + tr_("support")));
        // The thank-you notice, gone after its time.
        auto &notices = QuickDialogPresenter::instance();
        QTRY_VERIFY(notices.snackbarVisible());
        QCOMPARE(notices.snackbarMessage(), tr_("thanksForContactingUs"));
        // The notice has to leave by itself. The limit is set above QTRY's usual five seconds to
        // give it time to run out.
        QTRY_VERIFY_WITH_TIMEOUT(!notices.snackbarVisible(), 6000);
        QCOMPARE(router().routes(), QStringList{"/settings"});
    }

    void suggestTileOpensTheList()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("suggest")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("suggestFeatureListScreen"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/suggest_feature_list"));
    }

    // The tile stays visible with a note that explains why it can't be used, and its "available"
    // property is false. A press must change neither the route nor the list of opened addresses.
    void rateTileSaysItIsNotAvailableHereAndDoesNothing()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QQuickItem *note = app.find("settingsCellNote", tile("rate"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(textOf(note), tr_("rateNotAvailable"));
        QVERIFY(!tile("rate")->property("available").toBool());
        QVERIFY(app.click(tile("rate")));
        // There is no event to wait for when nothing is supposed to happen, so the pending ones
        // are worked off before looking; otherwise a late reaction would be missed.
        AppHarness::drainEvents();
        QCOMPARE(router().routes(), QStringList{"/settings"});
        QVERIFY(app.platform.urls->launched.isEmpty());
        QVERIFY(!app.find("dialogBackdrop"));
    }

    void signOutAsksAndOnlyConfirmSignsOut()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), tr_("areYouSure"));
        QCOMPARE(textOf(app.onScreen("dialogMessage")), tr_("areYouSureToLogout"));
        QVERIFY(!app.screenshot("settings-logout-dialog-en").isEmpty());

        QVERIFY(app.clickNamed("dialogCancel"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(router().routes(), QStringList{"/settings"});
        // Cancelling must leave both halves of the session in place: the user in memory and the
        // token in the credential store.
        QVERIFY(Get::find<CoreAuthController>()->getUser());
        QCOMPARE(app.platform.credentials->secrets.value("token"), QStringLiteral("Bearer t0k3n"));

        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // Waited for, since the stored token may be removed a little after the sign-in screen
        // appears. If it stayed, the next start would find a session again.
        QTRY_VERIFY(!app.platform.credentials->secrets.contains("token"));
        QVERIFY(!app.find("dialogBackdrop"));
        // No way back: going back stays on the sign-in screen.
        router().back();
        // Going back with a single route on the stack must leave that route in place and not empty
        // the stack.
        QCOMPARE(router().routes(), QStringList{"/auth"});
    }

    void languageSheetOffersBothLanguagesAndSwitches()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("language")));
        QTRY_VERIFY(app.onScreen("languageSheetLayer")->isVisible());
        QQuickItem *sheet = app.onScreen("languageSheet");
        // Counts the names inside the sheet only. Tile 0 is English and tile 1 Turkish, an order
        // the rest of this test relies on.
        QTRY_COMPARE(AppHarness::findAll(sheet, "languageName").size(), 2);
        QCOMPARE(textOf(app.onScreen("languageSheetTitle")), tr_("chooseLanguage"));
        QVERIFY(app.onScreen("languageTile0")->property("selected").toBool());
        QVERIFY(!app.onScreen("languageTile1")->property("selected").toBool());
        QVERIFY(!app.screenshot("language-sheet-en").isEmpty());

        QVERIFY(app.clickNamed("languageTile1"));
        // Pressing a tile only marks it, and the mark moves so that one tile has it at a time; the
        // language changes with the button below.
        QTRY_VERIFY(app.onScreen("languageTile1")->property("selected").toBool());
        QVERIFY(!app.onScreen("languageTile0")->property("selected").toBool());
        QVERIFY(app.clickNamed("setLanguageButton"));
        QTRY_COMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        QTRY_COMPARE(tileLabel("language"), QStringLiteral("Dil Seçimi"));
        QTRY_VERIFY(!app.onScreen("languageSheetLayer")->isVisible());
        // One request in all, so marking the tile sent nothing and the button sent a single one.
        QCOMPARE(requestsTo(app, "POST", "/set-user-fields").size(), 1);
        QVERIFY(requestsTo(app, "POST", "/set-user-fields").first().body.contains("\"tr\""));
        // The choice is kept on the machine as well as in the account, which lets the next start
        // use it before anyone has signed in.
        QTRY_COMPARE(app.platform.preferences->map.value(GlobalTranslations::languageKey).toString(),
                     QStringLiteral("tr"));

        // Opened again, the sheet starts from Turkish; the Turkish screens.
        QVERIFY(app.click(tile("language")));
        QTRY_VERIFY(app.onScreen("languageSheetLayer")->isVisible());
        // The mark has to follow the current language each time the sheet opens, not stay where it
        // was when the screen was built.
        QTRY_VERIFY(app.onScreen("languageTile1")->property("selected").toBool());
        QVERIFY(!app.screenshot("language-sheet-tr").isEmpty());
        QVERIFY(!app.screenshot("settings-tr-sheet").isEmpty());

        // And back to English.
        QVERIFY(app.clickNamed("languageTile0"));
        QVERIFY(app.clickNamed("setLanguageButton"));
        QTRY_COMPARE(tileLabel("language"), tr_("chooseLanguage"));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        // The count runs over the whole test: one request for Turkish and one for English.
        QTRY_COMPARE(requestsTo(app, "POST", "/set-user-fields").size(), 2);
        QTRY_COMPARE(app.platform.preferences->map.value(GlobalTranslations::languageKey).toString(),
                     QStringLiteral("en"));
    }

    void theNextStartUpOpensInTheChosenLanguage()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("language")));
        QTRY_VERIFY(app.onScreen("languageTile1"));
        QVERIFY(app.clickNamed("languageTile1"));
        QVERIFY(app.clickNamed("setLanguageButton"));
        // The preference must have been written before the map is copied below, or the second
        // start would begin without it.
        QTRY_COMPARE(app.platform.preferences->map.value(GlobalTranslations::languageKey).toString(),
                     QStringLiteral("tr"));
        QTRY_VERIFY(!app.onScreen("languageSheetLayer")->isVisible());

        // What this run left on the machine, signed out: the next start.
        QVariantMap left = app.platform.preferences->map;
        // Without this entry, and with no credentials given to reset(), the second start is a
        // signed-out one and opens on the sign-in screen. The language entry stays in the copy.
        left.remove("logged_in");
        // The first run is ended in the same order as in cleanup(), which will later do it again
        // for the second run.
        settleNetwork(app);
        app.tearDown();
        app.reset(left);
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        // The literal text shows that the Turkish table is really loaded; the language code alone
        // would not.
        QCOMPARE(tr_("continueWithEmail"), QStringLiteral("E-posta ile Devam Et"));
    }

    void escapeClosesTheSheetAndTheDialog()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QVERIFY(app.click(tile("language")));
        QTRY_VERIFY(app.onScreen("languageSheetLayer")->isVisible());
        // Escape goes to the item with the focus, so the key must wait until the sheet has taken
        // it; visibility comes first and is not enough.
        QTRY_VERIFY(app.onScreen("languageSheet")->hasActiveFocus());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.onScreen("languageSheetLayer")->isVisible());
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        // Closing with Escape gives up the choice: the language stays and the service hears
        // nothing.
        QVERIFY(requestsTo(app, "POST", "/set-user-fields").isEmpty());

        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_VERIFY(app.find("dialogBackdrop"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The same key on the question counts as a refusal, so the user stays signed in on the
        // settings.
        QCOMPARE(router().routes(), QStringList{"/settings"});
    }

    void tilesAreReachedWithTabAndPressedWithEnter()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(openSettings());
        QQuickItem *target = tile("password");
        bool reached = false;
        // The number of stops before the tile depends on the layout, so the test presses Tab until
        // it arrives. Forty is the limit that turns an unreachable tile into a failure and not an
        // endless loop.
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(app.view.get(), Qt::Key_Tab);
            reached = target->hasActiveFocus();
        }
        QVERIFY(reached);
        // The next Tab goes on to the next tile.
        QTest::keyClick(app.view.get(), Qt::Key_Tab);
        QVERIFY(tile("export")->hasActiveFocus());
        QTest::keyClick(app.view.get(), Qt::Key_Backtab);
        // The focus must be back on the password tile before Return is pressed, since that key
        // opens whichever tile holds it.
        QVERIFY(target->hasActiveFocus());
        QTest::keyClick(app.view.get(), Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("changePasswordScreen"));
    }

    void theDialogsSpeakTurkishToo()
    {
        QVERIFY(startSignedIn(app));
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage("tr")));
        // The greeting shows that the open screen has taken on the new language; the dialogs are
        // opened only after that.
        QTRY_COMPARE(textOf(app.onScreen("settingsGreeting")), QStringLiteral("Hoş geldiniz,"));
        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), QStringLiteral("Emin misiniz?"));
        QVERIFY(!app.screenshot("settings-logout-dialog-tr").isEmpty());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));

        QVERIFY(app.click(tile("delete")));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), tr_("deleteAccount"));
        QVERIFY(!app.screenshot("settings-delete-dialog-tr").isEmpty());
        QVERIFY(app.clickNamed("dialogCancel"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // Cancel must work in Turkish as it does in English, with no deletion sent.
        QVERIFY(requestsTo(app, "DELETE", "/user").isEmpty());
    }

    void updateDialogsKeepTheirLineLimits_data()
    {
        // The limit depends on the kind of dialog: 3 lines for the update that blocks the program,
        // 5 for the one that can be put off.
        QTest::addColumn<bool>("hard");
        QTest::addColumn<int>("lines");
        QTest::newRow("blocking update") << true << 3;
        QTest::newRow("optional update") << false << 5;
    }

    void updateDialogsKeepTheirLineLimits()
    {
        QFETCH(bool, hard);
        QFETCH(int, lines);
        QVERIFY(startSignedIn(app));
        auto *config = Get::find<ConfigController>();
        QVERIFY(config);
        // Both dialogs come from the controller itself, so the limit that is read back is the one
        // the program sets.
        hard ? config->showHardUpdate() : config->showUpdate();
        QTRY_VERIFY(app.onScreen("dialogMessage"));
        QQuickItem *message = app.onScreen("dialogMessage");
        QCOMPARE(message->property("maximumLineCount").toInt(), lines);
        // The program's own wording has to fit within the limit, so that nothing of it is cut.
        QVERIFY(message->property("lineCount").toInt() <= lines);
        QVERIFY(!app.screenshot(hard ? "update-dialog-hard-en" : "update-dialog-soft-en").isEmpty());

        // A message longer than the limit is cut at it, with an ellipsis.
        QuickDialogPresenter::instance().closeAll();
        auto request = std::make_shared<CommonDialogRequest>();
        request->title = QStringLiteral("Limit");
        // 35 characters repeated 30 times make 1050. The text has to need more than five lines at
        // this width, or the larger limit would not be tested.
        request->contentText = QString("A new version is ready to install. ").repeated(30);
        request->contentProperties = {{"maximumLineCount", lines}};
        request->confirmText = QStringLiteral("OK");
        request->width = desktopDialogWidth();
        showCommonDialog(request);
        QTRY_VERIFY(app.onScreen("dialogMessage"));
        // Fetched again, because the earlier pointer belongs to the dialog that was closed above.
        message = app.onScreen("dialogMessage");
        QTRY_COMPARE(message->property("lineCount").toInt(), lines);
        // Reaching the limit is not enough: a text of exactly 3 or 5 lines would do that too. This
        // shows that something was really left out.
        QVERIFY(message->property("truncated").toBool());
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
