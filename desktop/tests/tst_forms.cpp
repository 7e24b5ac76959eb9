// Forms are checked by their controller's C++ rules, with no window: a
// submission whose form fails shows the messages and sends nothing; the
// sentences with values in them are one translated text each; the loading
// screen's fallback is the controller's timing.

#include "app_harness.h"
#include "controllers/auth_controller.h"
#include "global_components/form_key.h"
#include "global_components/qml_bridges.h"
#include "global_components/text_input_controller.h"

#include <QSignalSpy>

using namespace brivane;
using namespace brivane::testing;

// Exercises the form rules, translated sentences and loading fallback by calling C++ objects
// directly. Every test, and every data row, gets a freshly started harness, so texts and messages
// do not carry over. Input goes in through the setters, a form is validated or submitted, and the
// outcome is read from each input's error text and from the number of requests the scripted peer
// has received. That number is compared with one taken just before the submission, since starting
// up may already have sent some.
class TestForms : public QObject
{
    Q_OBJECT
    AppHarness app;

    // Looks the key up in the language in force at the moment of the call.
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }
    // Looked up anew on each call instead of being kept in a member, because the harness is torn
    // down and started again between tests.
    MobileAuthController *auth() { return Get::find<MobileAuthController>(); }

private Q_SLOTS:
    void init()
    {
        app.reset({{"seen", true}});
        app.startWithoutWindow();
        // The tests use auth() without checking it, so a missing controller stops them here.
        QVERIFY(auth());
    }
    // Qt Test calls this after a failed test too, so the next init starts from a torn-down
    // harness.
    void cleanup() { app.tearDown(); }

    // Each sign-in form refuses to submit while a rule fails, and says why
    // under the field; nothing reaches the service.
    void submissionsCheckTheirOwnForm_data()
    {
        // Holds the name of a controller method, which the test calls by that name; a new row
        // needs a method Qt can invoke and that returns bool.
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("field"); // the input that shows the message
        QTest::addColumn<QString>("message");
        QTest::newRow("email empty") << "submitEmail" << "" << "" << "" << "email" << "fieldIsRequired";
        QTest::newRow("email short") << "submitEmail" << "a@b.c" << "" << "" << "email" << "enterMoreLetter";
        // Long enough at 14 characters, so the length rule passes and the address rule is the one
        // that answers.
        QTest::newRow("email invalid") << "submitEmail" << "not an address" << "" << "" << "email" << "invalidEmail";
        // The address is valid here, so the empty password alone has to stop the submission.
        QTest::newRow("login empty") << "submitLogin" << "ada@example.com" << "" << "" << "password" << "fieldIsRequired";
        QTest::newRow("sign-up short") << "submitSignUp" << "ada@example.com" << "abc" << "" << "password"
                                       << "enterMoreLetter";
        // Both passwords are filled in and equally long, differing only in the last character, so
        // only the comparison can fail. Its message belongs under the repeated field.
        QTest::newRow("new password differs") << "submitNewPassword" << "ada@example.com" << "secret1"
                                              << "secret2" << "repeated" << "passwordShouldBeSame";
    }

    void submissionsCheckTheirOwnForm()
    {
        QFETCH(QString, submit);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, field);
        QFETCH(QString, message);
        auth()->emailInput()->setText(email);
        auth()->passwordInput()->setText(password);
        // One column feeds two inputs, as signing in and setting a new password read different
        // ones. The row's method decides which of them counts.
        auth()->newPasswordInput()->setText(password);
        auth()->repeatedPasswordInput()->setText(repeated);
        // Taken after the fields are filled, so anything their changes send by themselves is not
        // put down to the submission.
        const qsizetype before = app.peer->requests().size();

        // Starts as true so that a call which never wrote its result would fail the check below.
        // invokeMethod itself returns false when no method of that name and return type exists.
        bool accepted = true;
        QVERIFY(QMetaObject::invokeMethod(auth(), submit.toLatin1().constData(), Q_RETURN_ARG(bool, accepted)));
        QVERIFY(!accepted);
        const QHash<QString, TextInputController *> inputs{{"email", auth()->emailInput()},
                                                           {"password", auth()->passwordInput()},
                                                           {"repeated", auth()->repeatedPasswordInput()}};
        // A name in the "field" column that is not in this table gives a null pointer here, so new
        // rows may use only these three.
        QCOMPARE(inputs.value(field)->errorText(), t(message.toLatin1().constData()));
        // Lets work that was queued by the submission run before the requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(app.peer->requests().size(), before);
    }

    // A passing form submits: the e-mail check goes out.
    void aPassingFormSubmits()
    {
        auth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        const qsizetype before = app.peer->requests().size();
        // Returns as soon as the form has passed. The request leaves later, so its arrival is
        // polled for below.
        QVERIFY(auth()->submitEmail());
        QCOMPARE(auth()->emailInput()->errorText(), QString());
        QTRY_VERIFY(app.peer->requests().size() > before);
    }

    // The e-mail form checks every change; a form without automatic checks
    // keeps its last message until it is checked again.
    void automaticChecksFollowEveryChange()
    {
        // Setting the text from code is enough to trigger the check; nothing is submitted or
        // validated by hand. "ada" is too short, and the full address clears the message again.
        auth()->emailInput()->setText(QStringLiteral("ada"));
        QCOMPARE(auth()->emailInput()->errorText(), t("enterMoreLetter"));
        auth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        QCOMPARE(auth()->emailInput()->errorText(), QString());

        auth()->newPasswordInput()->setText(QString());
        auth()->repeatedPasswordInput()->setText(QString());
        // Puts "required" under the empty inputs, the old message the next steps need.
        QVERIFY(!auth()->newPasswordForm()->validate());
        auth()->newPasswordInput()->setText(QStringLiteral("secret"));
        auth()->repeatedPasswordInput()->setText(QStringLiteral("secret"));
        // Both fields now hold a valid pair, yet the message stays: this form judges its inputs
        // only when validate is called.
        QCOMPARE(auth()->newPasswordInput()->errorText(), t("fieldIsRequired"));
        QVERIFY(auth()->newPasswordForm()->validate());
        QCOMPARE(auth()->newPasswordInput()->errorText(), QString());
    }

    void aChoiceIsRequired_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("nothing") << QVariant() << false;
        // This variant is valid and holds a null pointer, unlike the empty one above, so a test
        // for validity alone would let it pass.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("an id") << QVariant(5) << true;
        // 0 is an id like any other. A rule that treated the value as true or false would refuse
        // it.
        QTest::newRow("zero id") << QVariant(0) << true;
        QTest::newRow("a code") << QVariant(QStringLiteral("EUR")) << true;
    }

    void aChoiceIsRequired()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, passes);
        FormKey form;
        ChoiceInputController choice;
        form.addChoice(&choice, FormKey::required());
        choice.setValue(value);
        QCOMPARE(form.validate(), passes);
        QCOMPARE(choice.errorText(), passes ? QString() : t("fieldIsRequired"));
        // Run for passing rows as well, where the text is already empty and has to stay so.
        form.clearErrors();
        QCOMPARE(choice.errorText(), QString());
    }

    void sentencesKeepTheirValuesAsTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "usingEmailToLogin" << QVariantList{"ada@example.com"} << false
                               << "Using ada@example.com to sign in.";
        // The value looks like a placeholder itself. Filling the sentence must not scan inserted
        // text again, or the "%1" in it would be replaced too.
        QTest::newRow("value holding a placeholder") << "usingEmailToLogin" << QVariantList{"%1%1"} << false
                                                     << "Using %1%1 to sign in.";
        // The value's own tags and ampersand are escaped and show as typed; the bold around them
        // is added by the bridge and stays markup.
        QTest::newRow("rich escapes the value") << "usingEmailToLogin" << QVariantList{"<i>a&b</i>"} << true
                                                << "Using <b>&lt;i&gt;a&amp;b&lt;/i&gt;</b> to sign in.";
        // The apostrophe of the sentence comes through unchanged next to the bold value.
        QTest::newRow("rich escapes the sentence") << "youAreChangingPassword" << QVariantList{"x"} << true
                                                   << "You are changing <b>x</b>'s password.";
        // With no value given, "%1" is left standing, so the gap can be seen in the text instead
        // of the sentence closing over it.
        QTest::newRow("missing value stays visible") << "usingEmailToLogin" << QVariantList{} << false
                                                     << "Using %1 to sign in.";
    }

    void sentencesKeepTheirValuesAsTyped()
    {
        QFETCH(QString, key);
        QFETCH(QVariantList, values);
        QFETCH(bool, rich);
        QFETCH(QString, expected);
        TranslationsBridge tr;
        // The expected sentences are English, so these rows rely on the harness starting in that
        // language.
        QCOMPARE(rich ? tr.rich(key, values) : tr.format(key, values), expected);
    }

    void sentencesInTurkishOrderTheirWords()
    {
        // Waited for, as the switch is a coroutine and the sentences below are read straight after
        // it.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        TranslationsBridge tr;
        QCOMPARE(tr.format(QStringLiteral("usingEmailToLogin"), {QStringLiteral("ada@example.com")}),
                 QStringLiteral("E-posta adresi ada@example.com olan hesaba giriş yapıyorsunuz."));
        // Values and link targets are paired by position: "A" gets "terms" and "B" gets "privacy".
        // Each value comes out bold inside its link.
        QCOMPARE(tr.rich(QStringLiteral("byContinuingAgree"), {QStringLiteral("A"), QStringLiteral("B")}, 0,
                         {QStringLiteral("terms"), QStringLiteral("privacy")}),
                 QStringLiteral("Devam ederek <a href=\"terms\"><b>A</b></a> ve <a href=\"privacy\"><b>B</b></a> "
                                "metinlerini kabul etmiş olursunuz."));
    }

    // "/loading" offers the way to sign in once the controller's delay has
    // passed (a controller whose session check has not ended yet).
    void loadingOffersSignInAfterTheControllersDelay()
    {
        // A controller of its own, not the registered one, so its delay and state can be set here
        // without touching the running program.
        MobileAuthController controller;
        QVERIFY(!controller.offerSignIn());
        // Set up before the loading begins, so the signal cannot come unnoticed.
        QSignalSpy offered(&controller, &MobileAuthController::offerSignInChanged);
        // A short delay keeps the test quick. It has to be set before beginLoading, which starts
        // the wait.
        controller.setLoadingFallbackMs(20);
        controller.beginLoading();
        // The delay runs in the event loop, which has not turned since beginLoading, so the offer
        // cannot be there yet.
        QVERIFY(!controller.offerSignIn());
        // Returns as soon as the signal comes; the five seconds are only the limit for a slow
        // machine.
        QVERIFY(offered.wait(5000));
        QVERIFY(controller.offerSignIn());
        // Coming back to "/loading" starts the wait afresh.
        controller.beginLoading();
        QVERIFY(!controller.offerSignIn());
        // wait counts only signals sent after it is called, so the change back to false inside
        // beginLoading does not satisfy it. It takes the new delay running out.
        QVERIFY(offered.wait(5000));
        QVERIFY(controller.offerSignIn());
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
