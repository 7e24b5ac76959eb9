// The reset-code boxes of "/forgot_password" as one field: first the
// entry's rules key by key without a window, then the screen in a real
// offscreen window against the scripted service: typing, Backspace,
// retyping, a paste, a new code asked for, and the screen opened again.

#include "app_harness.h"
#include "controllers/auth_controller.h"
#include "controllers/reset_code_entry.h"
#include "global_components/quick_dialog_presenter.h"
#include "global_components/text_input_controller.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

namespace {
QString t(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

// Plays a script on the entry, one step per space-separated word:
//   "481" types the keys 4, 8, 1      "BS" / "DEL" Backspace / Delete
//   "@2" clicks the third box        "LEFT" "RIGHT" "HOME" "END" the keys
//   "V:text" pastes the text (Ctrl+V), "_" within it standing for a space
void play(ResetCodeEntry &entry, const QString &script)
{
    static const QHash<QString, Qt::Key> named{{"BS", Qt::Key_Backspace}, {"DEL", Qt::Key_Delete},
                                               {"LEFT", Qt::Key_Left},    {"RIGHT", Qt::Key_Right},
                                               {"HOME", Qt::Key_Home},    {"END", Qt::Key_End}};
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (named.contains(step)) {
            QVERIFY(entry.handleKey(named.value(step), Qt::NoModifier, QString()));
        } else if (step.startsWith(QLatin1Char('@'))) {
            entry.select(step.mid(1).toInt());
        } else if (step.startsWith(QLatin1String("V:"))) {
            QGuiApplication::clipboard()->setText(step.mid(2).replace(QLatin1Char('_'), QLatin1Char(' ')));
            QVERIFY(entry.handleKey(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
        } else {
            for (const QChar ch : step) {
                const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
                entry.handleKey(key, Qt::NoModifier, QString(ch));
            }
        }
    }
}
} // namespace

class TestResetCode : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }
    MobileAuthController *auth() { return Get::find<MobileAuthController>(); }

    // What the six boxes show, one character per box ("." for empty).
    QString boxes() const
    {
        QString shown;
        for (int i = 0; i < ResetCodeEntry::kLength; ++i) {
            QQuickItem *box = app.onScreen(QStringLiteral("codeCell%1").arg(i));
            const QString digit = box ? app.find(QStringLiteral("codeDigit"), box)->property("text").toString() : "?";
            shown += digit.isEmpty() ? QStringLiteral(".") : digit;
        }
        return shown;
    }

    void keys(std::initializer_list<Qt::Key> pressed)
    {
        for (const Qt::Key key : pressed)
            QTest::keyClick(app.view.get(), key);
    }
    void typeDigits(const char *digits)
    {
        for (const char *d = digits; *d; ++d)
            QTest::keyClick(app.view.get(), *d);
    }

    QList<QJsonObject> bodiesTo(const QByteArray &path) const
    {
        QList<QJsonObject> out;
        for (const auto &request : app.peer->requests()) {
            if (request.method == "POST" && request.path == path)
                out.append(request.jsonBody());
        }
        return out;
    }

    // Signed out on "/login" for ada@example.com, in a real window; the
    // link runs the reset request and opens the code screen.
    bool openCodeScreen(const QString &language)
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/reset-password", 200, QJsonObject{{"result", true}});
        app.answer("POST", "/verify-reset-password", 200, QJsonObject{{"token", "reset"}});
        if (!app.startWindow())
            return false;
        if (!QCoro::waitFor(allTranslations().setNewLanguage(language)))
            return false;
        if (!QTest::qWaitFor([this] { return app.screenName() == QLatin1String("authScreen"); }, 10000))
            return false;
        if (!app.type("emailField", "ada@example.com"))
            return false;
        router().push(QStringLiteral("/login"));
        if (!QTest::qWaitFor([this] { return app.screenName() == QLatin1String("loginScreen"); }, 10000))
            return false;
        return app.clickNamed("forgotPasswordLink")
               && QTest::qWaitFor([this] { return app.screenName() == QLatin1String("forgotPasswordScreen"); }, 10000)
               && app.settle();
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    // Key by key: what the code holds and which box is next.
    void keysEditTheCodeAsOneField_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("cursor"); // 6: after the last box
        QTest::newRow("typing fills the boxes in turn") << "481516" << "481516" << 6;
        QTest::newRow("a seventh digit is dropped") << "4815162" << "481516" << 6;
        QTest::newRow("backspace clears the last box") << "481516 BS" << "48151" << 5;
        QTest::newRow("backspace again clears the one before") << "481516 BS BS" << "4815" << 4;
        QTest::newRow("retyping after backspace") << "481516 BS BS 99" << "481599" << 6;
        QTest::newRow("backspace in the first empty box does nothing") << "BS" << "" << 0;
        QTest::newRow("backspace clears everything one by one") << "123 BS BS BS BS" << "" << 0;
        QTest::newRow("a clicked digit is overwritten") << "481516 @2 7" << "487516" << 3;
        QTest::newRow("backspace on a clicked digit clears it") << "481516 @2 BS" << "48516" << 2;
        QTest::newRow("delete clears the digit under the cursor") << "481516 @0 DEL" << "81516" << 0;
        QTest::newRow("a click past the code stops at the first empty box") << "48 @5 1" << "481" << 3;
        QTest::newRow("letters and signs are ignored") << "4a8-" << "48" << 2;
        QTest::newRow("arrows and home move without changing") << "123 LEFT LEFT 9 HOME 7" << "793" << 1;
        QTest::newRow("end goes after the code") << "123 HOME END 4" << "1234" << 4;
        QTest::newRow("right never passes the first empty box") << "12 HOME RIGHT RIGHT RIGHT 3" << "123" << 3;
        QTest::newRow("a pasted code fills every box") << "12 @0 V:481516" << "481516" << 6;
        QTest::newRow("a pasted code with words and spaces") << "V:Code:_481_516" << "481516" << 6;
        QTest::newRow("a longer paste keeps the first six") << "V:12345678" << "123456" << 6;
        QTest::newRow("a short paste is typed from the cursor") << "1 V:23" << "123" << 3;
        QTest::newRow("a paste without digits changes nothing") << "12 V:abc" << "12" << 2;
    }
    void keysEditTheCodeAsOneField()
    {
        QFETCH(QString, script);
        QFETCH(QString, code);
        QFETCH(int, cursor);
        TextInputController input;
        ResetCodeEntry entry(&input);
        play(entry, script);
        QCOMPARE(entry.code(), code);
        QCOMPARE(input.text(), code);
        QCOMPARE(entry.cursor(), cursor);
        QCOMPARE(entry.activeBox(), std::min(cursor, ResetCodeEntry::kLength - 1));
    }

    // Keys that are not the field's go on to the screen (focus, verify,
    // back, other shortcuts); emptying the input empties the boxes.
    void otherKeysPassAndTheInputIsTheCode()
    {
        TextInputController input;
        ResetCodeEntry entry(&input);
        play(entry, "4815");
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QVERIFY(!entry.handleKey(key, Qt::NoModifier, QString()));
        QVERIFY(!entry.handleKey(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")));
        QCOMPARE(entry.code(), QStringLiteral("4815"));
        input.clear();
        QCOMPARE(entry.code(), QString());
        QCOMPARE(entry.cursor(), 0);
    }

    // The window: the boxes show the code and take every correction; the
    // code that goes out is what they show.
    void boxesTakeTypingBackspacePasteAndANewCode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
    }
    void boxesTakeTypingBackspacePasteAndANewCode()
    {
        QFETCH(QString, language);
        QVERIFY(openCodeScreen(language));
        QCOMPARE(boxes(), QStringLiteral("......"));
        QCOMPARE(bodiesTo("/reset-password").size(), 1);

        // The boxes have the keyboard as the screen opens.
        typeDigits("4815");
        QTRY_COMPARE(boxes(), QStringLiteral("4815.."));
        typeDigits("16");
        QTRY_COMPARE(auth()->resetCode(), QStringLiteral("481516"));
        QCOMPARE(boxes(), QStringLiteral("481516"));

        // Backspace clears, retyping fills the cleared boxes.
        keys({Qt::Key_Backspace, Qt::Key_Backspace});
        QTRY_COMPARE(boxes(), QStringLiteral("4815.."));
        QCOMPARE(auth()->resetCode(), QStringLiteral("4815"));
        typeDigits("99");
        QTRY_COMPARE(boxes(), QStringLiteral("481599"));

        // A click on a box corrects that digit alone.
        QVERIFY(app.click(app.onScreen("codeCell2")));
        typeDigits("7");
        QTRY_COMPARE(boxes(), QStringLiteral("487599"));
        QTRY_COMPARE(app.onScreen("codeCell3")->property("current").toBool(), true);

        // A code pasted from the mail fills every box.
        QGuiApplication::clipboard()->setText(QStringLiteral("Your code: 112 358"));
        QTest::keyClick(app.view.get(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(boxes(), QStringLiteral("112358"));
        QCOMPARE(auth()->resetCode(), QStringLiteral("112358"));
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            app.view->resize(size);
            QVERIFY(!app.screenshot(QStringLiteral("reset-code-%1-%2").arg(language).arg(size.width())).isEmpty());
        }
        app.view->resize(1280, 800);

        // A new code: the same request again; the boxes start empty and the
        // window says where the code went.
        QVERIFY(app.clickNamed("sendNewCodeLink"));
        QTRY_COMPARE(bodiesTo("/reset-password").size(), 2);
        QCOMPARE(bodiesTo("/reset-password").last().value("email").toString(), QStringLiteral("ada@example.com"));
        QTRY_COMPARE(boxes(), QStringLiteral("......"));
        QCOMPARE(auth()->resetCode(), QString());
        auto &notices = QuickDialogPresenter::instance();
        QTRY_VERIFY(notices.snackbarVisible());
        QCOMPARE(notices.snackbarMessage(), t("newCodeSent").arg(QStringLiteral("ada@example.com")));
        QVERIFY(!app.screenshot(QStringLiteral("reset-code-new-code-%1").arg(language)).isEmpty());

        // The new code, typed, goes out as shown; Enter verifies.
        typeDigits("271828");
        QTRY_COMPARE(boxes(), QStringLiteral("271828"));
        QTest::keyClick(app.view.get(), Qt::Key_Return);
        QTRY_COMPARE(bodiesTo("/verify-reset-password").size(), 1);
        QCOMPARE(bodiesTo("/verify-reset-password").first().value("otp").toString(), QStringLiteral("271828"));
        QTRY_COMPARE(router().routes(), QStringList{"/change_password"});
    }

    // Leaving the code screen and asking for a code again shows empty
    // boxes; a new code the service refuses keeps what was typed (the old
    // code still holds) and the service's reason is shown.
    void reopenedScreenStartsEmptyAndARefusedNewCodeKeepsTheBoxes()
    {
        QVERIFY(openCodeScreen(QStringLiteral("en")));
        typeDigits("123");
        QTRY_COMPARE(boxes(), QStringLiteral("123..."));
        QVERIFY(app.clickNamed("appBarLeading"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QVERIFY(app.clickNamed("forgotPasswordLink"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("forgotPasswordScreen"));
        QVERIFY(app.settle());
        QCOMPARE(boxes(), QStringLiteral("......"));
        QCOMPARE(auth()->resetCode(), QString());

        typeDigits("654");
        QTRY_COMPARE(boxes(), QStringLiteral("654..."));
        app.answer("POST", "/reset-password", 429, QJsonObject{{"message", "Too many codes asked for"}});
        QVERIFY(app.clickNamed("sendNewCodeLink"));
        QTRY_COMPARE(bodiesTo("/reset-password").size(), 3);
        QTRY_VERIFY(app.find("dialogMessage") && app.find("dialogMessage")->isVisible());
        QCOMPARE(app.find("dialogMessage")->property("text").toString(), QStringLiteral("Too many codes asked for"));
        QVERIFY(!auth()->resetCodeEntry()->requesting());
        QCOMPARE(boxes(), QStringLiteral("654..."));
        QCOMPARE(auth()->resetCode(), QStringLiteral("654"));
    }
};

QTEST_MAIN(TestResetCode)
#include "tst_reset_code.moc"
