// The rules behind the settings screen, the language sheet and the
// suggestion form, without a window: the real Api against the scripted
// HTTPS peer, the real registry and router, a recording dialog presenter.

#include "controller_fixture.h"
#include "controllers/bindings/mobile_auth_binding.h"
#include "controllers/feature_suggestion_page_controller.h"
#include "controllers/settings_page_controller.h"
#include "controllers/translation_controller.h"
#include "data_controllers/bindings/feature_suggestion_binding.h"
#include "data_controllers/feature_suggestion_controller.h"
#include "router/route.h"

#include <QSignalSpy>

using namespace brivane;
using namespace brivane::testing;

namespace {
// A store review service that a platform may have.
class FakeReview final : public InAppReview
{
public:
    // A test changes this field to make the service appear or vanish without installing another
    // one.
    bool isAvailable() const override { return available; }
    void requestReview() override {}
    // Counts store page openings only. The review request above leaves the counter alone, so a
    // page that called that instead would leave it at 0.
    void openStoreListing() override { ++opened; }
    bool available = true;
    int opened = 0;
};

// Looks the key up in the language in use at the time of the call, so an expected value has to be
// taken while the right language is set. After the switch to Turkish, "settings" gives "Ayarlar".
QString text(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so the shared
// fixture is set up anew for each and nothing registered in one is meant to reach the next.
class TestSettingsRules : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    // Registers the controllers by hand, without going through the router, and then looks the page
    // up. Callers start the core first. The registry keeps the page, so the caller must not delete
    // the pointer.
    SettingsPageController *settingsPage()
    {
        MobileAuthBinding().dependencies();
        SettingsPageBinding().dependencies();
        return Get::find<SettingsPageController>();
    }

    // Reads the tiles afresh on each call, so it gives the label as it stands at that moment. An
    // unknown id gives an empty string, which then fails the comparison with a real text.
    QString tileLabel(SettingsPageController *page, const QString &id)
    {
        for (const auto &tile : page->tiles()->tiles()) {
            if (tile.id == id)
                return tile.label;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Prepared for all tests because a language change made while signed in posts here. How
        // often that happened is checked from the recorded requests.
        f.peer->expect("POST", "/set-user-fields").respond(200, QJsonObject{{"result", true}}).times(-1);
        // The default locale belongs to the whole process and a language switch changes it, so it
        // goes back to English before the next test.
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void cleanup() { f.tearDown(); }

    void theSheetOffersEveryLanguageOfTheTable()
    {
        TranslationController sheet;
        const QVariantList languages = sheet.languages();
        // The size and the order are both fixed here, because the sheet's selected index is a
        // position in this list: 0 is English and 1 is Turkish.
        QCOMPARE(languages.size(), 2);
        QCOMPARE(languages[0].toMap().value("code").toString(), QStringLiteral("en"));
        QCOMPARE(languages[1].toMap().value("code").toString(), QStringLiteral("tr"));
        QCOMPARE(languages[1].toMap().value("name").toString(), QStringLiteral("Türkçe"));
        QVERIFY(!languages[1].toMap().value("badge").toString().isEmpty());
    }

    void theSheetStartsFromTheLanguageInUse_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("selected");
        QTest::newRow("English") << "en" << 0;
        QTest::newRow("Turkish") << "tr" << 1;
        // German is not in the table, so no entry can be marked and the index is -1.
        QTest::newRow("a language without texts") << "de" << -1;
    }

    void theSheetStartsFromTheLanguageInUse()
    {
        QFETCH(QString, language);
        QFETCH(int, selected);
        // The language has to be set before the sheet is built, since the sheet takes its starting
        // index from the language in use.
        await(allTranslations().setNewLanguage(language));
        TranslationController sheet;
        QCOMPARE(sheet.selectedIndex(), selected);
        // The list has positions 0 and 1, so 7 is out of range. It becomes "nothing picked" and is
        // not pulled back to the last entry.
        sheet.setSelectedIndex(7);
        QCOMPARE(sheet.selectedIndex(), -1);
    }

    void setLanguageSwitchesSavesTellsTheServiceAndCloses()
    {
        f.startCore();
        f.signIn();
        TranslationController sheet;
        // The spy must exist before the task runs, or the close signal would be missed.
        QSignalSpy closed(&sheet, &TranslationController::closeRequested);
        sheet.setSelectedIndex(1);
        await(sheet.setLanguageTask());
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        QCOMPARE(text("settings"), QStringLiteral("Ayarlar"));
        QCOMPARE(QLocale().language(), QLocale::Turkish);
        // Polled, because the preference may be written after the awaited task has ended.
        QTRY_COMPARE(f.platform.preferences->map.value(GlobalTranslations::languageKey).toString(), QStringLiteral("tr"));
        QCOMPARE(f.requests("POST", "/set-user-fields").size(), 1);
        // The quotes are part of the search, so the code has to be a whole JSON string and not two
        // letters inside a longer word.
        QVERIFY(f.requests("POST", "/set-user-fields").first().body.contains("\"tr\""));
        QCOMPARE(closed.size(), 1);
        QVERIFY(!sheet.busy());
    }

    void pressingWithTheLanguageInUseReloadsAndSendsIt()
    {
        f.startCore();
        f.signIn();
        // Switches directly, without the sheet. The single request expected at the end therefore
        // covers this call and the sheet's together.
        await(allTranslations().setNewLanguage(QStringLiteral("tr")));
        TranslationController sheet; // opened while Turkish is in use
        await(sheet.setLanguageTask());
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        QTRY_COMPARE(f.platform.preferences->map.value(GlobalTranslations::languageKey).toString(), QStringLiteral("tr"));
        QCOMPARE(f.requests("POST", "/set-user-fields").size(), 1);
    }

    void nothingPickedDoesNothing()
    {
        f.startCore();
        f.signIn();
        TranslationController sheet;
        QSignalSpy closed(&sheet, &TranslationController::closeRequested);
        // Clears the starting choice. Without this the sheet would stand at index 0 for English,
        // and the task would send that language as in the test above.
        sheet.setSelectedIndex(-1);
        await(sheet.setLanguageTask());
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        QVERIFY(f.requests("POST", "/set-user-fields").isEmpty());
        // The key must be absent, which is stricter than holding "en": it shows that nothing was
        // saved at all.
        QVERIFY(!f.platform.preferences->map.contains(GlobalTranslations::languageKey));
        QCOMPARE(closed.size(), 0);
    }

    void eachOpeningOfTheSheetStartsAfresh()
    {
        f.startCore();
        SettingsPageController *page = settingsPage();
        QVERIFY(!page->languageSheetOpen());
        page->showLanguageSheet();
        QVERIFY(page->languageSheetOpen());
        // Picking alone does not switch the language; only the task does. English stays in use, so
        // the reopened sheet must start at 0 and not at this 1.
        page->translation()->setSelectedIndex(1);
        page->closeLanguageSheet();
        QVERIFY(!page->languageSheetOpen());
        // Closing drops the sheet's controller, so a pointer taken from translation() must not be
        // used after that.
        QVERIFY(!page->translation());
        page->showLanguageSheet();
        QCOMPARE(page->translation()->selectedIndex(), 0);
    }

    void exportTileSaysPleaseWaitWhileAnExportRuns()
    {
        f.startCore();
        f.signIn();
        f.peer->expect("GET", "/export-data")
            .respond(200, QJsonObject{{"export_data_url", QStringLiteral("https://files.example/x/data-7.zip")}});
        SettingsPageController *page = settingsPage();
        QCOMPARE(tileLabel(page, SettingsPageController::exportTile), text("exportYourData"));
        QStringList seen;
        // Takes the label inside the signal, so the tile must already carry its new text when the
        // signal is emitted. The waiting label is short-lived and polling could miss it. Two
        // entries are expected, one for the start and one for the end.
        connect(page, &SettingsPageController::isExportingChanged, this,
                [&] { seen.append(tileLabel(page, SettingsPageController::exportTile)); });
        page->activate(SettingsPageController::exportTile);
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen, (QStringList{text("pleaseWait") + "...", text("exportYourData")}));
        QCOMPARE(f.presenter->dialogs.size(), 1u);
        QCOMPARE(f.presenter->dialogs.front()->contentText, text("yourDataExported"));
    }

    void rateTileFollowsTheReviewService()
    {
        f.startCore();
        // The desktop has none: the tile says so and a click does nothing.
        SettingsPageController *page = settingsPage();
        QVERIFY(!page->rateAvailable());
        const auto &tiles = page->tiles()->tiles();
        const auto rate = std::find_if(tiles.begin(), tiles.end(),
                                       [](const auto &t) { return t.id == SettingsPageController::rateTile; });
        QVERIFY(rate != tiles.end());
        QVERIFY(!rate->available);
        QCOMPARE(rate->note, text("rateNotAvailable"));
        page->activate(SettingsPageController::rateTile);
        QVERIFY(f.presenter->dialogs.empty());

        // A platform with a store opens its page.
        auto review = std::make_shared<FakeReview>();
        // Installed after the page was built, so the page has to ask for the service when rating
        // is requested and not keep what it found at first. The test holds on to the shared
        // pointer to read the counter.
        PlatformServices::instance().setInAppReview(review);
        page->rateApp();
        QCOMPARE(review->opened, 1);
        // Availability is checked again on each request: the second call finds it false and the
        // counter stays at 1.
        review->available = false;
        page->rateApp();
        QCOMPARE(review->opened, 1);
    }

    void passwordTileCarriesTheSignedInAddress()
    {
        f.startCore();
        f.signIn();
        SettingsPageController *page = settingsPage();
        Router::instance().replaceAll(QStringLiteral("/settings"));
        // Puts a different address in the field first, so the comparison below proves that the
        // tile overwrites it with the account's address.
        Get::find<MobileAuthController>()->emailInput()->setText(QStringLiteral("typed@elsewhere.org"));
        page->activate(SettingsPageController::passwordTile);
        QCOMPARE(Get::find<MobileAuthController>()->emailInput()->text(), QStringLiteral("ada@example.com"));
        QCOMPARE(Router::instance().routes(), (QStringList{"/settings", "/change_password"}));
    }

    void signOutAsksFirst()
    {
        f.startCore();
        f.signIn();
        Router::instance().replaceAll(QStringLiteral("/dashboard"));
        Router::instance().push(QStringLiteral("/settings"));
        SettingsPageController *page = settingsPage();
        page->askLogOut();
        QCOMPARE(f.presenter->dialogs.size(), 1u);
        const auto dialog = f.presenter->dialogs.front();
        QCOMPARE(dialog->title, text("areYouSure"));
        QCOMPARE(dialog->contentText, text("areYouSureToLogout"));
        QVERIFY(dialog->hasCancel());
        // Cancelling must leave both the user and the two-route stack as they were.
        dialog->pressCancel();
        QVERIFY(f.auth()->getUser());
        QCOMPARE(Router::instance().routes(), (QStringList{"/dashboard", "/settings"}));

        // Presses the same dialog object again instead of asking anew. Confirming replaces the
        // whole stack, dashboard included, with the sign-in route.
        dialog->pressConfirm();
        QTRY_COMPARE(Router::instance().routes(), QStringList{"/auth"});
        QVERIFY(!f.auth()->getUser());
    }

    void exampleModeIsSentAwayFromTheSettings()
    {
        f.startCore();
        AppRouter::rebuild(); // its guard looks up this run's session controller
        f.enterExampleMode();
        Router::instance().replaceAll(QStringLiteral("/dashboard"));
        Router::instance().push(QStringLiteral("/settings"));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/restricted"));
        // The redirect has to come before the route's binding runs. This test must not call
        // settingsPage(), which would register the controller itself.
        QVERIFY(!ControllerRegistry::instance().isRegistered<SettingsPageController>());
    }

    void theListsBackArrowLeavesForTheDashboardAlone()
    {
        f.startCore();
        f.signIn();
        Router::instance().replaceAll(QStringLiteral("/settings"));
        Router::instance().push(QStringLiteral("/suggest_feature_list"));
        // No binding is called here: pushing the list's route is what registered this controller.
        auto *page = Get::find<FeatureSuggestionPageController>();
        QVERIFY(page);
        page->backToDashboard();
        // The settings route below the list goes as well, so this is more than one step back.
        QCOMPARE(Router::instance().routes(), QStringList{"/dashboard"});
        // The list's controllers went with their route.
        QVERIFY(!ControllerRegistry::instance().isRegistered<FeatureSuggestionPageController>());
        QVERIFY(!ControllerRegistry::instance().isRegistered<FeatureSuggestionController>());
    }

    void suggestionRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("sent");
        // The limits are 3 and 15 characters, spaces included: "fifteen letters" is 7 + 1 + 7 = 15
        // and "fourteen chars" is 8 + 1 + 5 = 14. Each failing row breaks one limit only.
        QTest::newRow("2 and 15 letters") << "ab" << "fifteen letters" << false;
        QTest::newRow("3 and 14 letters") << "abc" << "fourteen chars" << false;
        QTest::newRow("3 and 15 letters") << "abc" << "fifteen letters" << true;
    }

    void suggestionRules()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, sent);
        f.startCore();
        f.signIn();
        // Prepared for the failing rows too, so a form sent by mistake gets an answer and shows up
        // in the count at the end.
        f.peer->expect("POST", "/feature-suggestion/create").respond(200, QJsonObject{{"result", true}});
        FeatureSuggestionBinding().dependencies();
        FeatureSuggestionPageBinding().dependencies();
        auto *page = Get::find<FeatureSuggestionPageController>();
        page->showSuggestFeature();
        QCOMPARE(f.presenter->dialogs.size(), 1u);
        page->featureTitleController()->setText(title);
        page->featureDescriptionController()->setText(description);
        f.presenter->dialogs.front()->pressConfirm();
        // A form that fails stays open with its messages.
        QCOMPARE(f.presenter->closed, sent ? 1 : 0);
        // Each field is judged by itself: with "ab" and 15 characters the title has a message and
        // the description has none.
        QCOMPARE(page->featureTitleController()->errorText().isEmpty(), title.size() > 2);
        QCOMPARE(page->featureDescriptionController()->errorText().isEmpty(), description.size() > 14);
        if (sent)
            QVERIFY(f.waitForRequest("POST", "/feature-suggestion/create"));
        // Lets outstanding work finish before counting, so that a request sent wrongly or twice
        // has time to appear.
        f.settle();
        QCOMPARE(f.requests("POST", "/feature-suggestion/create").size(), sent ? 1 : 0);
        // Typed text stays for the next opening.
        QCOMPARE(page->featureTitleController()->text(), title);
    }
};

QTEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
