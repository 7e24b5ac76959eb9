// The client, project and transaction forms against a real brivane-server
// through the real window: numbers typed the way the interface language
// writes them are stored exactly, what is no such number is refused at its
// field with nothing sent, an edit left with Escape asks first and leaves the
// detail showing what is stored, and a save while the service is away says so
// on the form and keeps what was typed.

#include "app_harness.h"
#include "journey_steps.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "local_service.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

// Drives one window and one service process through a chain of tests that build on each other. Qt
// Test runs the slots in declaration order with no reset between them, so the session, interface
// language, client, project and transaction left by one test are what the next begins with. The
// helpers read texts from items on screen, while the tests also compare the controllers' lists
// and, for transactions, the service's own answer. The last test stops the service, so a test that
// needs it has to be declared earlier.
class TestFormJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    // Runs for the whole class: started in initTestCase, stopped by the last test or, failing
    // that, by cleanupTestCase.
    LocalService service;
    // Declared after app because members are initialised in declaration order and the steps are
    // built from the harness.
    JourneySteps steps{app, {}};
    // The account that owns the records. It signs up once in initTestCase and signs in again after
    // the second account has been used, so both places must use the same pair.
    static constexpr const char *kEmail = "forms.journey@example.org";
    static constexpr const char *kPassword = "secret-pass-1";

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return JourneySteps::t(key); }

    // Gives the message shown under a field. A field that is not on screen yields "<no
    // priceField>" rather than an empty string, so it cannot pass for a field without an error,
    // and the failure output names what was missing.
    QString errorUnder(const QString &name)
    {
        QQuickItem *field = app.onScreen(name);
        return field ? field->property("errorText").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Empty while the banner is not on screen, which lets a QTRY_COMPARE poll this until the
    // failure text appears.
    QString saveError()
    {
        QQuickItem *banner = app.onScreen(QStringLiteral("formSaveError"));
        return banner ? banner->property("text").toString() : QString();
    }

    // Reads the text as the user sees it, in the notation of the interface language, not the
    // number behind it. A missing field gives a marker, as in errorUnder.
    QString fieldText(const QString &name)
    {
        QQuickItem *field = app.onScreen(name);
        return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // What the service holds, read past every cache of the program.
    std::size_t storedTransactions()
    {
        // waitFor runs the event loop until the request is answered, so the caller gets a plain
        // number. A failed request counts as size_t(-1), the largest value, so it is not mistaken
        // for an empty list.
        const auto answer = QCoro::waitFor(Api::instance().getTransactions());
        return answer.ok() ? answer.value().size() : std::size_t(-1);
    }

    // Takes a picture at another window size and then goes back to 1280 by 800, so the clicks that
    // follow meet the usual layout. A QVERIFY that fails here leaves only this helper; the calling
    // test goes on unless it asks currentTestFailed.
    void shot(const QString &name, QSize size)
    {
        app.view->resize(size);
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot(name).isEmpty());
        app.view->resize(1280, 800);
        QVERIFY(app.settle());
    }

    // Waits until the change of language has finished and the window has settled, so texts read
    // next are already in the new language. The language stays set for later tests, which is why
    // those that depend on it choose their own.
    void useLanguage(const char *code)
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QString::fromLatin1(code))));
        QVERIFY(app.settle());
    }

    // Types into the first multi-line field under `fieldName`.
    bool typeInArea(const QString &fieldName, const QString &text)
    {
        // The search starts at the named field, since a form may hold several items called
        // textArea.
        QQuickItem *area = app.find(QStringLiteral("textArea"), app.onScreen(fieldName));
        if (!area)
            return false;
        area->forceActiveFocus();
        // With the cursor at the end, typing adds to the text already there: " never sent" after
        // "Stored note" gives "Stored note never sent".
        area->setProperty("cursorPosition", area->property("length"));
        // Sent as single key presses, so the area takes the text as it would from a keyboard.
        // toLatin1 turns a character outside Latin-1 into 0, so pass only plain Latin text.
        for (const QChar ch : text)
            QTest::keyClick(app.view.get(), ch.toLatin1());
        // Compares the end only, because the area may have held text before.
        return area->property("text").toString().endsWith(text);
    }

private Q_SLOTS:
    // The order matters: the service must be running before the API is pointed at it, and the API
    // must point there before the window opens and signs up. If a check fails here, Qt Test skips
    // the tests.
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        steps.signUp(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
    }

    // The window goes first, so nothing in it is still using the service when that stops. The
    // state is checked because the last test normally has stopped the process already.
    void cleanupTestCase()
    {
        app.tearDown();
        if (service.process.state() != QProcess::NotRunning)
            QVERIFY(service.stop());
    }

    // A client, then in Turkish a project at "75,50" an hour and an income
    // of "1.500,50": both stored exactly, and shown back the Turkish way.
    void turkishDecimalsAreStoredExactly()
    {
        router().push(QStringLiteral("/create_client"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("clientNameField", "Ada Lovelace"));
        QVERIFY(app.clickNamed("formActionBar"));
        // Leaving the form for the list is the sign that the save succeeded. It waits on a round
        // trip to the service, hence 15 seconds instead of the default five.
        QTRY_COMPARE_WITH_TIMEOUT(router().currentPath(), QStringLiteral("/client_list"), 15000);

        // Switched before the form is opened, so the project form is filled in Turkish from the
        // start.
        useLanguage("tr");
        router().push(QStringLiteral("/create_project"));
        // In Turkish a dot groups thousands: "75.50" is refused, not 7550.
        steps.fillHourlyProject(QStringLiteral("Analytical Engine"), QStringLiteral("Ada Lovelace"),
                                QStringLiteral("75.50"));
        // Takes whichever currency the dropdown lists first, so the test does not depend on a
        // particular one. value(0) gives an empty string, not a crash, for an empty list.
        const QString symbol =
            app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("model").toStringList().value(0);
        QVERIFY(app.choose("projectCurrencyChoice", symbol));
        QVERIFY(app.clickNamed("formActionBar"));
        // The message is looked up in the current language, so this also shows that the refusal is
        // worded in Turkish.
        QTRY_COMPARE(errorUnder("projectPriceField"), t("numberFormatInvalid"));
        QCOMPARE(router().currentPath(), QStringLiteral("/create_project"));
        shot(QStringLiteral("forms-01-project-rate-refused-tr-small"), {800, 600});
        shot(QStringLiteral("forms-01-project-rate-refused-tr-large"), {1600, 1000});
        QVERIFY(app.type("projectPriceField", "75,50"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentPath(), QStringLiteral("/project_list"), 15000);
        auto *projects = Get::find<ProjectController>();
        // Exactly one project: the refused attempt with "75.50" added none to the list.
        QCOMPARE(projects->projects().size(), std::size_t(1));
        const RecordPtr<Project> project = projects->projects().front();
        // Inside std::optional the values are compared with ==, not with the tolerance QCOMPARE
        // has for a bare double. That works because 75.5 has an exact binary form, as has 1500.5
        // below; an amount such as 0.1 would need more care. An empty optional fails too.
        QCOMPARE(project->hourlyRate, std::optional<double>(75.5));

        // The edit form shows the stored rate the Turkish way.
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QString::number(*project->id)}});
        QTRY_COMPARE(app.screenName(), QStringLiteral("editProjectScreen"));
        QTRY_VERIFY(app.onScreen("projectPriceField"));
        QTRY_COMPARE(fieldText("projectPriceField"), QStringLiteral("75,50"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape); // nothing changed: no question
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/project_list"));

        steps.openTransactionForm();
        QVERIFY(app.type("titleField", "Bernoulli tables"));
        // The dot groups thousands and the comma starts the decimals, so this is 1500.5.
        QVERIFY(app.type("priceField", "1.500,50"));
        QVERIFY(app.choose("typeDropdown", t("income")));
        QVERIFY(app.choose("statusDropdown", t("paid")));
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Analytical Engine")));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentPath(), QStringLiteral("/transaction_list"), 15000);
        auto *transactions = Get::find<TransactionController>();
        QTRY_COMPARE(transactions->transactions().size(), std::size_t(1));
        const RecordPtr<TransactionObject> stored = transactions->transactions().front();
        QCOMPARE(stored->price, std::optional<double>(1500.5));
        // Asks the service itself; the line above it only proves what the controller holds.
        QCOMPARE(storedTransactions(), std::size_t(1));
        router().push(QStringLiteral("/edit_transaction"),
                      {{QStringLiteral("transaction_id"), QString::number(*stored->id)}});
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QTRY_COMPARE(fieldText("priceField"), QStringLiteral("1.500,50"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/transaction_list"));
    }

    // The Turkish decimals of the test before outlive another account: the
    // next one to sign up on this machine starts empty, and signing back in
    // shows the rate and the amount exactly as they were typed.
    void theDecimalsOutliveAnotherAccountOnThisMachine()
    {
        // These pointers are used across two sign-outs, so the test relies on the controllers
        // outliving a session, with only their lists changing.
        auto *clients = Get::find<ClientController>();
        auto *projects = Get::find<ProjectController>();
        auto *transactions = Get::find<TransactionController>();
        // Needs the project and the transaction of the test before, so this test cannot be run on
        // its own.
        QCOMPARE(projects->projects().size(), std::size_t(1));
        QCOMPARE(transactions->transactions().size(), std::size_t(1));
        steps.backToDashboard();
        QTRY_COMPARE(steps.smallCard("transactionsCard"), QStringLiteral("1"));
        // Kept as shown text and compared twice: the second account must show something else, and
        // the first must show the same again after signing back in.
        const QString balance = steps.textOf("balanceText");

        steps.signOutFromSettings();
        steps.signUp(QStringLiteral("forms.second@example.org"), QStringLiteral("second-pass-2"));
        // A check that fails inside a step returns only from that step. Without this test the rest
        // would run with the wrong account or none.
        if (QTest::currentTestFailed())
            return;
        // Lists are also empty while their answers are still on the way. Waiting until no request
        // is underway, then handling the queued events, makes the emptiness below mean that
        // nothing was delivered.
        QTRY_VERIFY_WITH_TIMEOUT(Api::instance().requestsUnderway() == 0, 15000);
        AppHarness::drainEvents();
        QVERIFY(clients->clients().empty());
        QVERIFY(projects->projects().empty());
        QVERIFY(transactions->transactions().empty());
        QTRY_COMPARE(steps.smallCard("projectsCard"), QStringLiteral("0"));
        QCOMPARE(steps.smallCard("clientsCard"), QStringLiteral("0"));
        QCOMPARE(steps.smallCard("transactionsCard"), QStringLiteral("0"));
        QVERIFY(steps.textOf("balanceText") != balance);
        steps.shotsAtTwoSizes(QStringLiteral("forms-03-another-account-empty-tr"));
        steps.openFromMenu(3, "transactionListScreen");
        QCOMPARE(steps.shownCards(QStringLiteral("transactionCard")), 0);
        steps.backToDashboard();

        steps.signOutFromSettings();
        steps.signIn(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
        if (QTest::currentTestFailed())
            return;
        // The dashboard fills once the service has answered, so the first card is waited for and
        // the others are then read at once.
        QTRY_COMPARE_WITH_TIMEOUT(steps.smallCard("transactionsCard"), QStringLiteral("1"), 15000);
        QCOMPARE(steps.smallCard("projectsCard"), QStringLiteral("1"));
        QCOMPARE(steps.smallCard("clientsCard"), QStringLiteral("1"));
        QTRY_COMPARE(steps.textOf("balanceText"), balance);
        // The interface was Turkish before the sign-outs, so English here comes from the sign-in.
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        steps.shotsAtTwoSizes(QStringLiteral("forms-04-signed-back-in-en"));

        // Read again from the service, not kept from before the sign-out.
        QCOMPARE(projects->projects().size(), std::size_t(1));
        const RecordPtr<Project> project = projects->projects().front();
        QCOMPARE(project->hourlyRate, std::optional<double>(75.5));
        // The account signed up in English, and its language came back with
        // the sign-in: the rate is written the English way, then the Turkish.
        for (const char *language : {"en", "tr"}) {
            // Turkish comes last on purpose: the loop leaves it set, and the amount "1.500,50" and
            // the pictures further down expect it.
            useLanguage(language);
            router().push(QStringLiteral("/edit_project"),
                          {{QStringLiteral("project_id"), QString::number(*project->id)}});
            QTRY_COMPARE(app.screenName(), QStringLiteral("editProjectScreen"));
            QTRY_VERIFY(app.onScreen("projectPriceField"));
            QTRY_COMPARE(fieldText("projectPriceField"),
                         QLatin1String(language) == QLatin1String("en") ? QStringLiteral("75.50") : QStringLiteral("75,50"));
            QTest::keyClick(app.view.get(), Qt::Key_Escape);
            // The form was opened on top of the dashboard and nothing was changed, so Escape leads
            // straight back there, ready for the next round.
            QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        }

        steps.openFromMenu(3, "transactionListScreen");
        QTRY_COMPARE(steps.shownCards(QStringLiteral("transactionCard")), 1);
        const RecordPtr<TransactionObject> stored = transactions->transactions().front();
        QCOMPARE(stored->price, std::optional<double>(1500.5));
        // The card is compared with the record's own formatted price; the number itself is checked
        // just before.
        QCOMPARE(steps.cards(QStringLiteral("transactionCard")).first()->property("priceText").toString(),
                 stored->getPrice());
        router().push(QStringLiteral("/edit_transaction"),
                      {{QStringLiteral("transaction_id"), QString::number(*stored->id)}});
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QTRY_COMPARE(fieldText("priceField"), QStringLiteral("1.500,50"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/transaction_list"));
        steps.shotsAtTwoSizes(QStringLiteral("forms-05-signed-back-in-transactions-tr"));
    }

    // Text that is no amount, or an amount with a sign, stays on the form
    // with its message; nothing reaches the service.
    void amountsThatAreNoAmountAreRefusedAtTheField_data()
    {
        // The type and the message are translation keys, not texts. They are looked up in the test
        // body, after the row's language has been set.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters en") << "en" << "abc" << "income" << "numberFormatInvalid";
        QTest::newRow("letters tr") << "tr" << "abc" << "income" << "numberFormatInvalid";
        QTest::newRow("minus income en") << "en" << "-250" << "income" << "amountWithoutSign";
        QTest::newRow("minus outcome tr") << "tr" << "-250" << "outcome" << "amountWithoutSign";
        // The same text is stored as 1500.5 in the Turkish test above; here only the interface
        // language makes it invalid.
        QTest::newRow("turkish form in english") << "en" << "1.500,50" << "income" << "numberFormatInvalid";
        // Zero is a readable number, so it gets a message of its own rather than the one about the
        // format.
        QTest::newRow("zero") << "en" << "0" << "outcome" << "amountAboveZero";
    }

    void amountsThatAreNoAmountAreRefusedAtTheField()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QFETCH(QString, message);
        useLanguage(language.toLatin1().constData());
        // Both counts are taken before the form opens, one from the service and one from the
        // controller, so a record added in either place would show at the end. Comparing with a
        // count keeps the rows independent of how many records exist.
        const std::size_t before = storedTransactions();
        const std::size_t listed = Get::find<TransactionController>()->transactions().size();
        steps.openTransactionForm();
        QVERIFY(app.type("titleField", "Difference engine"));
        QVERIFY(app.type("priceField", typed));
        QVERIFY(app.choose("typeDropdown", t(type.toLatin1().constData())));
        QVERIFY(app.choose("statusDropdown", t("pending")));
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Analytical Engine")));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("priceField"), t(message.toLatin1().constData()));
        // Lets the window come to rest first, so a late change of page would be caught by the
        // checks that follow.
        QVERIFY(app.settle());
        QCOMPARE(router().currentPath(), QStringLiteral("/create_transaction"));
        // The refused text must stay as typed, neither cleared nor rewritten, so the user can
        // correct it.
        QCOMPARE(fieldText("priceField"), typed);
        QCOMPARE(Get::find<TransactionController>()->transactions().size(), listed);
        QCOMPARE(storedTransactions(), before);
        // Only the two rows with a minus sign are pictured, one in each language; the language in
        // the name keeps their files apart.
        if (typed == QLatin1String("-250")) {
            shot(QStringLiteral("forms-02-transaction-sign-refused-%1-small").arg(language), {800, 600});
            shot(QStringLiteral("forms-02-transaction-sign-refused-%1-large").arg(language), {1600, 1000});
        }
        // Replaces the whole stack instead of pressing Escape, which would ask about the typed
        // text. The next row then starts from the dashboard.
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }

    // An edited note left with Escape: the form asks; keeping stays with the
    // typed text, discarding shows the detail with the stored note.
    void escapeOnAnEditedClientAsksAndTheDetailShowsTheStoredNote()
    {
        useLanguage("en");
        auto *clients = Get::find<ClientController>();
        // The client made in the first test, created with a name only, so its note is still empty.
        QTRY_COMPARE(clients->clients().size(), std::size_t(1));
        const qint64 id = *clients->clients().front()->id;
        const QVariantMap parameter{{QStringLiteral("client_id"), QString::number(id)}};
        // List, detail and edit form are stacked in this order, so that saving or discarding in
        // the form uncovers the detail page.
        router().push(QStringLiteral("/client_list"));
        router().push(QStringLiteral("/client_detail"), parameter);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        router().push(QStringLiteral("/edit_client"), parameter);
        QTRY_VERIFY(app.onScreen("editClientForm"));
        QVERIFY(app.settle());
        QVERIFY(typeInArea("clientNotesField", "Stored note"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("clientDetailScreen"), 15000);
        // The saved note becomes the baseline: the text typed next must vanish and this one
        // remain.
        QTRY_COMPARE(fieldText("clientNoteField"), QStringLiteral("Stored note"));

        router().push(QStringLiteral("/edit_client"), parameter);
        QTRY_VERIFY(app.onScreen("editClientForm"));
        QVERIFY(app.settle());
        QVERIFY(typeInArea("clientNotesField", " never sent"));
        // Escape asks before the typed note goes; Cancel keeps it. The
        // question is asked anew in the language chosen in between.
        const auto escapeAsksAndCancelKeeps = [&](const char *language, const QString &shotName, QSize size) {
            // The language changes while the form is open with unsaved text, so each round also
            // checks that the switch does not lose that text.
            useLanguage(language);
            QTest::keyClick(app.view.get(), Qt::Key_Escape);
            QTRY_VERIFY(AppHarness::findItem(app.view->rootObject(), QStringLiteral("dialogTitle"), true));
            QCOMPARE(app.find("dialogTitle")->property("text").toString(), t("discardChangesTitle"));
            if (!shotName.isEmpty())
                shot(shotName, size);
            QVERIFY(app.click(app.find("dialogCancel")));
            // The dialog has to be gone before the next round, or its title could be taken for the
            // new question.
            QTRY_VERIFY(!AppHarness::findItem(app.view->rootObject(), QStringLiteral("dialogTitle"), true));
        };
        escapeAsksAndCancelKeeps("en", QStringLiteral("forms-03-discard-changes-en-small"), {800, 600});
        escapeAsksAndCancelKeeps("tr", QStringLiteral("forms-03-discard-changes-tr-large"), {1600, 1000});
        // A third round without a picture brings the interface back to English for the rest of the
        // test.
        escapeAsksAndCancelKeeps("en", {}, {});
        // The checks in the lambda return from the lambda alone, so a failure there has to be
        // picked up here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(router().currentPath(), QStringLiteral("/edit_client"));
        QCOMPARE(app.find("textArea", app.onScreen("clientNotesField"))->property("text").toString(),
                 QStringLiteral("Stored note never sent"));

        // The same question once more, this time answered with confirm, which drops the typed
        // text.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(app.find("dialogConfirm"));
        QVERIFY(app.click(app.find("dialogConfirm")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QVERIFY(app.settle());
        QCOMPARE(fieldText("clientNoteField"), QStringLiteral("Stored note"));
        // The detail page and the controller's record are both checked, since the discarded text
        // could linger in either.
        QCOMPARE(clients->findClient(id)->privateNote, std::optional<QString>(QStringLiteral("Stored note")));
        // Opened again, the form starts from what is stored.
        router().push(QStringLiteral("/edit_client"), parameter);
        QTRY_VERIFY(app.onScreen("editClientForm"));
        QCOMPARE(app.find("textArea", app.onScreen("clientNotesField"))->property("text").toString(),
                 QStringLiteral("Stored note"));
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }

    // Last, as it stops the service: the save says it failed, on the form,
    // which keeps what was typed.
    void aSaveWhileTheServiceIsAwayShowsTheFailureAndKeepsTheForm_data()
    {
        // The rows differ only in language. The first one stops the service and the second finds
        // it stopped.
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
    }

    void aSaveWhileTheServiceIsAwayShowsTheFailureAndKeepsTheForm()
    {
        QFETCH(QString, language);
        if (service.process.state() != QProcess::NotRunning)
            QVERIFY(service.stop());
        // Changing the language must succeed without the service, as useLanguage verifies the
        // result.
        useLanguage(language.toLatin1().constData());
        // Counted in the controller, because the service can no longer be asked.
        const std::size_t before = Get::find<ClientController>()->clients().size();
        router().push(QStringLiteral("/create_client"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("clientNameField", "Charles Babbage"));
        QVERIFY(app.type("clientEmailField", "charles@example.org"));
        QVERIFY(app.clickNamed("formActionBar"));
        // The banner is missing until the request has failed, and saveError is empty until then.
        // The limit is 20 seconds because giving up on a connection can take a while.
        QTRY_COMPARE_WITH_TIMEOUT(saveError(), t("saveFailedNetwork"), 20000);
        QCOMPARE(router().currentPath(), QStringLiteral("/create_client"));
        QCOMPARE(fieldText("clientNameField"), QStringLiteral("Charles Babbage"));
        QCOMPARE(fieldText("clientEmailField"), QStringLiteral("charles@example.org"));
        // The client that was not saved must not appear in the local list either.
        QCOMPARE(Get::find<ClientController>()->clients().size(), before);
        shot(QStringLiteral("forms-04-client-not-saved-%1-small").arg(language), {800, 600});
        shot(QStringLiteral("forms-04-client-not-saved-%1-large").arg(language), {1600, 1000});
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }
};

// Supplies main() with the application object. The class with Q_OBJECT is defined in this .cpp, so
// the moc output has to be included after it.
QTEST_MAIN(TestFormJourney)
#include "tst_form_journey.moc"
