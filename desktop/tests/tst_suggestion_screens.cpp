// The feature suggestion list and its dialogs in a real 1280 x 800 offscreen
// window, signed in against the scripted HTTPS service: the order by votes,
// voting and taking a vote back, and the new-suggestion form.

#include "controllers/feature_suggestion_page_controller.h"
#include "data_controllers/feature_suggestion_controller.h"
#include "settings_test_support.h"

using namespace brivane;
using namespace brivane::testing;

// Drives the suggestion screens the way a user would, by clicking and typing on items found by
// object name, and checks the displayed texts, the badge colours and the requests the scripted
// service received. A test passes its answers to openList as a callback, because the list is read
// while the screen opens. Replies arrive through the event loop, so their effects are polled for,
// and a check that nothing was sent follows a step that gives a request time to go out. Several
// tests switch to Turkish near their end, after the English checks.
class TestSuggestionScreens : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }

    // Suits tests with one fixed list. A test that needs different lists on successive reads
    // queues separate expectations on the peer instead.
    void answerList(const QJsonArray &suggestions)
    {
        app.answer("GET", "/feature-suggestion/list/", 200, QJsonObject{{"data", suggestions}});
    }

    // Signed in with the list as the only route, once it has been read.
    bool openList(const std::function<void()> &script = {})
    {
        if (!startSignedIn(app, QStringLiteral("/suggest_feature_list"), script))
            return false;
        // The loading indicator is dereferenced in the next wait, so the screen that contains it
        // has to be showing first.
        if (!QTest::qWaitFor([&] { return app.screenName() == QStringLiteral("suggestFeatureListScreen"); }, 5000))
            return false;
        // Waiting for the indicator to disappear means the list reply has been handled, so callers
        // do not act on a half-loaded screen.
        return QTest::qWaitFor([&] { return !app.onScreen(QStringLiteral("suggestionsLoading"))->isVisible(); }, 5000);
    }

    // The row is the position on screen after sorting, not the suggestion's id, and a vote that
    // changes the order changes which suggestion a row refers to.
    QQuickItem *card(int row) { return app.onScreen(QStringLiteral("suggestionCard%1").arg(row)); }
    QString cardTitle(int row) { return textOf(app.find(QStringLiteral("suggestionTitle"), card(row))); }
    QString cardVotes(int row) { return textOf(app.find(QStringLiteral("voteCount"), card(row))); }
    QColor badgeColour(int row)
    {
        QQuickItem *count = app.find(QStringLiteral("voteCount"), card(row));
        // A missing badge gives an invalid colour instead of a null dereference, so the calling
        // comparison fails with a readable message.
        return count ? count->property("color").value<QColor>() : QColor();
    }

    bool openForm()
    {
        if (!app.clickNamed(QStringLiteral("addSuggestionButton")))
            return false;
        // The click only starts the opening; the form can be used once its title field can be
        // found.
        return QTest::qWaitFor([&] { return app.onScreen(QStringLiteral("featureTitleField")) != nullptr; }, 5000);
    }

private Q_SLOTS:
    void cleanup()
    {
        // Requests still under way are settled while the application exists, before the tear-down
        // removes what their replies would act on. This also runs after a failed test.
        settleNetwork(app);
        app.tearDown();
    }

    void listIsSortedByVotesWithTheAuthorsMasked()
    {
        // The votes arrive as 3, 9, 5 and must be shown as 9, 5, 3. That order matches neither the
        // reply nor the ids, so an unsorted list cannot pass.
        QVERIFY(openList([&] {
            answerList({suggestionJson(1, "Dark calendar", 3, false), suggestionJson(2, "Invoices", 9, true),
                        suggestionJson(3, "CSV import", 5, false, "grace.hopper@example.com")});
        }));
        QTRY_COMPARE(cardTitle(0), QStringLiteral("Invoices"));
        QCOMPARE(cardTitle(1), QStringLiteral("CSV import"));
        QCOMPARE(cardTitle(2), QStringLiteral("Dark calendar"));
        QCOMPARE(cardVotes(0), QStringLiteral("9"));
        const QString author = textOf(app.find("suggestionAuthor", card(1)));
        // Takes the part of the translation before its placeholder, so a text like "By %1" is
        // compared as "By " and the masked name does not matter.
        QVERIFY(author.startsWith(tr_("suggestedByUser").section('%', 0, 0)));
        QVERIFY(!author.contains("grace.hopper@example.com"));
        QVERIFY(!app.screenshot("suggestions-en").isEmpty());

        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage("tr")));
        // The card is not reloaded by the test, so its label has to follow the language change by
        // itself.
        QTRY_VERIFY(textOf(app.find("suggestionAuthor", card(1))).startsWith(QStringLiteral("Öneren:")));
        QVERIFY(!app.screenshot("suggestions-tr").isEmpty());
    }

    void anEmptyListSaysSo()
    {
        QVERIFY(openList());
        // The item is checked for visibility and not mere existence, since it may be present but
        // hidden while there are suggestions.
        QTRY_VERIFY(app.onScreen("noSuggestions")->isVisible());
        QCOMPARE(textOf(app.onScreen("noSuggestions")), tr_("noSuggestionsYet"));
    }

    void aVoteTurnsTheBadgeGreenAndASecondTakesItBack()
    {
        // Each click uses up one queued vote reply, so the counts come back as 4 and then 3. With
        // 9 votes above it, the suggestion stays in row 1 throughout and the row number remains
        // valid.
        QVERIFY(openList([&] {
            answerList({suggestionJson(1, "Dark calendar", 3, false), suggestionJson(2, "Invoices", 9, false)});
            app.peer->expect("POST", "/feature-suggestion/vote").respond(200, QJsonObject{{"feature_vote_count", 4}});
            app.peer->expect("POST", "/feature-suggestion/vote").respond(200, QJsonObject{{"feature_vote_count", 3}});
        }));
        QTRY_COMPARE(cardTitle(1), QStringLiteral("Dark calendar"));
        // The colour before voting is sampled here and reused at the end, to show that taking the
        // vote back restores the same look.
        const QColor grey = badgeColour(1);
        const QColor green(0x3D, 0xBE, 0x6B);
        // If the two colours were equal from the start, the later colour checks would prove
        // nothing.
        QVERIFY(grey != green);

        QVERIFY(app.click(app.find("voteBadge", card(1))));
        QTRY_COMPARE(cardVotes(1), QStringLiteral("4"));
        // The reply carries only a count, so the colour must come from the screen's own record of
        // the vote. It is compared without polling because it has to change together with the
        // number.
        QCOMPARE(badgeColour(1), green);
        QCOMPARE(requestsTo(app, "POST", "/feature-suggestion/vote").first().jsonBody(),
                 (QJsonObject{{"feature_suggestion_id", 1}}));
        QVERIFY(!app.screenshot("suggestions-voted-en").isEmpty());

        QVERIFY(app.click(app.find("voteBadge", card(1))));
        // Waits for the second request first, so a failure shows whether the click sent nothing or
        // its reply was not displayed.
        QTRY_COMPARE(requestsTo(app, "POST", "/feature-suggestion/vote").size(), 2);
        QTRY_COMPARE(cardVotes(1), QStringLiteral("3"));
        QCOMPARE(badgeColour(1), grey);
    }

    void aClickOnTheCardShowsItAndItsButtonVotes()
    {
        QVERIFY(openList([&] {
            answerList({suggestionJson(1, "Dark calendar", 3, false)});
            app.peer->expect("POST", "/feature-suggestion/vote").respond(200, QJsonObject{{"feature_vote_count", 4}});
        }));
        QTRY_VERIFY(card(0));
        // The description is clicked here and the title further down; either part of the card has
        // to open the dialog, while only the badge votes directly.
        QVERIFY(app.click(app.find("suggestionDescription", card(0))));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), QStringLiteral("Dark calendar"));
        QCOMPARE(textOf(app.onScreen("dialogMessage")), QStringLiteral("Dark calendar described in more words"));
        QCOMPARE(textOf(app.onScreen("dialogConfirm")), tr_("supportFeature"));
        QVERIFY(!app.screenshot("suggestion-detail-en").isEmpty());
        // Dismissed: no vote.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The backdrop is gone by now, so a vote triggered by closing the dialog would have been
        // started already.
        QVERIFY(requestsTo(app, "POST", "/feature-suggestion/vote").isEmpty());

        QVERIFY(app.click(app.find("suggestionTitle", card(0))));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // Confirming raises the count from 3 to the 4 given in the reply, so the dialog's button
        // has the same effect as the badge.
        QTRY_COMPARE(cardVotes(0), QStringLiteral("4"));

        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage("tr")));
        QVERIFY(app.click(app.find("suggestionTitle", card(0))));
        QTRY_COMPARE(textOf(app.onScreen("dialogConfirm")), QStringLiteral("Bu Özelliği Destekle"));
        QVERIFY(!app.screenshot("suggestion-detail-tr").isEmpty());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The dialog was opened three times but confirmed once, so exactly one vote may have been
        // sent.
        QCOMPARE(requestsTo(app, "POST", "/feature-suggestion/vote").size(), 1);
    }

    void shortTextsShowTheirMessagesAndSendNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("titleMessage");
        QTest::addColumn<QString>("descriptionMessage");
        // Exactly fifteen characters including the space, 7 + 1 + 7, which is the shortest
        // description accepted. The rejected "fourteen chars" has 8 + 1 + 5 = 14.
        const QString enough = QStringLiteral("fifteen letters");
        QTest::newRow("two-letter title") << "ab" << enough << "enterMoreLetter3" << "";
        QTest::newRow("fourteen-letter description") << "abc" << "fourteen chars" << "" << "enterMoreLetter15";
        // Empty fields get the same length messages as short ones, and both appear at once, so
        // checking does not stop at the first bad field.
        QTest::newRow("both empty") << "" << "" << "enterMoreLetter3" << "enterMoreLetter15";
    }

    void shortTextsShowTheirMessagesAndSendNothing()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, titleMessage);
        QFETCH(QString, descriptionMessage);
        QVERIFY(openList());
        QVERIFY(openForm());
        // An empty value means the field is left untouched, which covers confirming a form nobody
        // has typed in.
        if (!title.isEmpty())
            QVERIFY(app.type("featureTitleField", title));
        if (!description.isEmpty())
            QVERIFY(typeInArea(app, "featureDescriptionField", description));
        QVERIFY(app.clickNamed("dialogConfirm"));

        // The search is limited to the given field, because both fields contain an item with the
        // same name.
        auto message = [&](const char *field) { return textOf(app.find("errorText", app.onScreen(field))); };
        const auto expected = [](const QString &key) { return key.isEmpty() ? QString() : tr_(key.toLatin1()); };
        QTRY_COMPARE(message("featureTitleField"), expected(titleMessage));
        // Only the first message is polled for; one confirmation has to set both, so the second
        // must be there already.
        QCOMPARE(message("featureDescriptionField"), expected(descriptionMessage));
        // The form stays open so the message can be read; nothing went out.
        QVERIFY(app.find("dialogBackdrop"));
        // Gives a request wrongly started by the confirmation the chance to go out before the list
        // of requests is checked.
        AppHarness::drainEvents();
        QVERIFY(requestsTo(app, "POST", "/feature-suggestion/create").isEmpty());
        // One picture of the invalid form is enough, and saving it from a single row keeps the
        // other rows from using the same name.
        if (QByteArray(QTest::currentDataTag()) == "two-letter title")
            QVERIFY(!app.screenshot("suggest-form-invalid-en").isEmpty());
    }

    void aValidSuggestionIsSentAndAppearsInTheList()
    {
        // The replies are queued in the order they are needed: the list on opening, the creation,
        // then the list again. The second list must therefore be requested by the screen after the
        // creation succeeds.
        QVERIFY(openList([&] {
            app.peer->expect("GET", "/feature-suggestion/list/")
                .respond(200, QJsonObject{{"data", QJsonArray{suggestionJson(1, "Dark calendar", 3, false)}}});
            app.peer->expect("POST", "/feature-suggestion/create").respond(200, QJsonObject{{"result", true}});
            app.peer->expect("GET", "/feature-suggestion/list/")
                .respond(200, QJsonObject{{"data", QJsonArray{suggestionJson(1, "Dark calendar", 3, false),
                                                              suggestionJson(2, "Weekly report", 4, true, "ada@example.com")}}});
        }));
        // Confirms the starting order, so finding the new title in row 0 later is a real change.
        QTRY_COMPARE(cardTitle(0), QStringLiteral("Dark calendar"));
        QVERIFY(openForm());
        QCOMPARE(textOf(app.onScreen("dialogTitle")), tr_("suggestFeature"));
        QCOMPARE(textOf(app.onScreen("dialogConfirm")), tr_("suggestTheFeature"));
        QVERIFY(app.type("featureTitleField", "Weekly report"));
        QVERIFY(typeInArea(app, "featureDescriptionField", "Send me a weekly summary"));
        QVERIFY(!app.screenshot("suggest-form-en").isEmpty());
        QVERIFY(app.clickNamed("dialogConfirm"));

        // An accepted form closes by itself, unlike the invalid one, which keeps its backdrop.
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QTRY_COMPARE(requestsTo(app, "POST", "/feature-suggestion/create").size(), 1);
        const QJsonObject sent = requestsTo(app, "POST", "/feature-suggestion/create").first().jsonBody();
        QCOMPARE(sent.value("title").toString(), QStringLiteral("Weekly report"));
        QCOMPARE(sent.value("description").toString(), QStringLiteral("Send me a weekly summary"));
        // The new entry takes its place by its votes.
        QTRY_COMPARE(cardTitle(0), QStringLiteral("Weekly report"));
        QCOMPARE(cardTitle(1), QStringLiteral("Dark calendar"));

        // What was typed is still there when the form opens again.
        QVERIFY(openForm());
        QCOMPARE(textOf(app.find("textField", app.onScreen("featureTitleField"))), QStringLiteral("Weekly report"));
        // Reopening with the kept text must not bring up a message before the user confirms again.
        QCOMPARE(textOf(app.find("errorText", app.onScreen("featureTitleField"))), QString());

        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage("tr")));
        // The form was open during the language change, so it is closed and opened again to
        // picture one built entirely in Turkish.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QVERIFY(openForm());
        QVERIFY(!app.screenshot("suggest-form-tr").isEmpty());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!app.find("dialogBackdrop"));
    }
};

// Creates a GUI application, which the real window, the key events and the screenshots need.
QTEST_MAIN(TestSuggestionScreens)
#include "tst_suggestion_screens.moc"
