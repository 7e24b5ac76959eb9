// The screens in a real 1280 x 800 window on the offscreen platform, started
// the way the host starts them, against a scripted HTTPS service. Each case
// drives a flow with clicks and typing and checks where it lands; some save
// a screenshot (BRIVANE_SCREENSHOT_DIR) to look at.


#include "app_harness.h"
#include "controllers/auth_controller.h"
#include "global_components/screen_util.h"
#include "data_controllers/core_auth_controller.h"

#include <QColor>

using namespace brivane;
using namespace brivane::testing;

// The cases share one pattern: reset() with the stored preferences, then scripted answers, then
// startWindow(), then waiting for a screen name. Answers come before the start because the first
// screen may already call the service. Navigation and animations finish in later turns of the
// event loop, hence QTRY_ checks after a click and plain ones for what must already hold.
class TestScreens : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }
    // Looked up on each call rather than kept, since the registry owns the controller and each
    // test starts the application anew.
    MobileAuthController *mobileAuth() { return Get::find<MobileAuthController>(); }
    // Expected texts come from the same translations the screens use, so a check names the message
    // meant and does not depend on its wording.
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    // A horizontal mouse drag across the pager, as a user would swipe it.
    void swipeLeft(QQuickItem *pager)
    {
        // Mouse events take window coordinates, hence mapToScene(). A pager 1000 wide at the left
        // edge is dragged from x = 800 to x = 100, at 30 % of its height.
        const QPoint start = pager->mapToScene(QPointF(pager->width() * 0.8, pager->height() * 0.3)).toPoint();
        const QPoint end = pager->mapToScene(QPointF(pager->width() * 0.1, pager->height() * 0.3)).toPoint();
        QTest::mousePress(app.view.get(), Qt::LeftButton, Qt::NoModifier, start);
        // The pager follows movement, so the way is cut into 20 moves of 10 ms each; a press and a
        // release far apart would not make a drag. At i = 20 the pointer is exactly on `end`,
        // where the button is released.
        for (int i = 1; i <= 20; ++i) {
            QTest::mouseMove(app.view.get(), start + (end - start) * i / 20, 10);
        }
        QTest::mouseRelease(app.view.get(), Qt::LeftButton, Qt::NoModifier, end, 10);
    }

    // A missing dot gives an invalid colour, which equals neither blue nor grey, so the comparison
    // fails with a message instead of reading through a null pointer.
    QColor dotColour(QQuickItem *page, int dot)
    {
        QQuickItem *item = app.find(QStringLiteral("dot%1").arg(dot), page);
        return item ? item->property("color").value<QColor>() : QColor();
    }

    // Returns the page indicators, one per onboarding page, as each page draws its own set of
    // dots. dotColour() then searches inside one of them, because the dot names repeat from page
    // to page.
    QList<QQuickItem *> onboardingPages()
    {
        QList<QQuickItem *> pages;
        return AppHarness::findAll(app.currentScreen(), QStringLiteral("pageIndicator"));
    }

private Q_SLOTS:
    // Qt Test runs this after a failed case too, so the window of one case is not left for the
    // next.
    void cleanup() { app.tearDown(); }

    void firstRunShowsTheSplashAndGetStartedReplacesIt()
    {
        app.reset();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("splashScreen"));
        QVERIFY(app.view->isVisible());
        QCOMPARE(app.view->title(), QStringLiteral("Brivane"));
        // The first start stores the key with the value false. A missing key would give an invalid
        // QVariant, which does not equal QVariant(false), so this also shows that it was written.
        QCOMPARE(app.platform.preferences->map.value("seen"), QVariant(false));
        // The check is that a picture was saved; its content is not compared with anything.
        QVERIFY(!app.screenshot("01-splash").isEmpty());

        QVERIFY(app.clickNamed("getStartedButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QCOMPARE(router().routes(), QStringList{"/onboarding"});
        // Going back does not return to the splash.
        router().back();
        // "/onboarding" is the sole route, and back() does not close the last one.
        QCOMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QVERIFY(!app.screenshot("02-onboarding").isEmpty());
    }

    void theArrowLeadsToTheOnboardingToo()
    {
        app.reset();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("splashScreen"));
        QVERIFY(app.clickNamed("rightArrow"));
        QTRY_COMPARE(router().routes(), QStringList{"/onboarding"});
    }

    void swipingToTheThirdPageLightsTheThirdDot()
    {
        app.reset();
        QVERIFY(app.startWindow());
        // Goes to the onboarding directly, since the splash buttons have their own cases.
        // Replacing the splash gives the same stack of one that its button leaves.
        router().replaceCurrent(QStringLiteral("/onboarding"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QQuickItem *pager = app.onScreen("onboardingPager");
        QVERIFY(pager);
        const QColor blue(0x24, 0x6B, 0xFD);
        const QColor grey(0xDB, 0xDB, 0xDB);
        // A drag that starts while the new page is still sliding in is
        // taken for a tap by the pager; a user is never that fast.
        QVERIFY(app.settle());

        swipeLeft(pager);
        // Each swipe has to arrive before the next begins, or the second drag would start on a
        // pager still in motion.
        QTRY_COMPARE(pager->property("currentIndex").toInt(), 1);
        swipeLeft(pager);
        QTRY_COMPARE(pager->property("currentIndex").toInt(), 2);
        // The screen keeps its own page number, which must follow the pager's index.
        QTRY_COMPARE(app.currentScreen()->property("currentPage").toInt(), 2);

        // Every page is rebuilt with the new index; the colour change takes 150 ms.
        const auto pages = onboardingPages();
        QCOMPARE(pages.size(), 3);
        for (QQuickItem *page : pages) {
            // Waits for the colour change to finish. Dot 1 fades back to grey on the same change
            // of index that lights dot 2, so the two checks after this one read their colours
            // without waiting.
            QTRY_COMPARE(dotColour(page, 2), blue);
            QCOMPARE(dotColour(page, 0), grey);
            QCOMPARE(dotColour(page, 1), grey);
        }
        // Clamped at the end: a further swipe stays on the last page.
        swipeLeft(pager);
        auto *list = pager->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        // The index is 2 before the swipe as well, so reading it at once would prove nothing.
        // Waiting until the list inside the pager has stopped makes the next check cover the end
        // of the movement.
        QTRY_VERIFY(!list->property("moving").toBool());
        QCOMPARE(pager->property("currentIndex").toInt(), 2);
    }

    void termsDialogOpensAndClosesOverTheSamePage()
    {
        app.reset();
        QVERIFY(app.startWindow());
        router().replaceCurrent(QStringLiteral("/onboarding"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QQuickItem *links = app.onScreen("policyLinks");
        QVERIFY(links);
        QVERIFY(links->property("text").toString().contains(t("termsAndConditions")));
        // Raises the text item's signal directly, because the place of a link inside wrapped text
        // depends on font and language and is no steady target for a click.
        QMetaObject::invokeMethod(links, "linkActivated", Q_ARG(QString, QStringLiteral("terms")));
        QTRY_VERIFY(app.find("dialogBackdrop"));
        QQuickItem *title = app.onScreen("dialogTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), t("termsAndConditions"));
        QVERIFY(!app.screenshot("03-terms-dialog").isEmpty());
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // The dialog lies over the page without being a route, so the stack is the same as before
        // it opened.
        QCOMPARE(router().routes(), QStringList{"/onboarding"});

        // `links` is still valid here, as the page under the dialog was not rebuilt. The second
        // link must bring its own title in the same dialog.
        QMetaObject::invokeMethod(links, "linkActivated", Q_ARG(QString, QStringLiteral("privacy")));
        QTRY_VERIFY(app.onScreen("dialogTitle"));
        QCOMPARE(app.onScreen("dialogTitle")->property("text").toString(), t("privacyPolicy"));
    }

    void emailButtonOfTheFirstPageLeadsStraightToAuth()
    {
        app.reset();
        QVERIFY(app.startWindow());
        router().replaceCurrent(QStringLiteral("/onboarding"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        // The stack holds "/auth" alone, so back() cannot return to the onboarding from there.
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
    }

    void secondRunLandsOnAuth()
    {
        // What marks a later start is that "seen" is stored at all: its value is false here, just
        // as the first start writes it.
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(!app.screenshot("04-auth").isEmpty());
    }

    // The first screen is built once, at the window's scale: the scale
    // object knows the window's size before the root view exists, so it does
    // not change again when the root item takes that size (which would
    // evaluate every size binding and shape every text a second time).
    void firstScreenIsBuiltAtTheWindowsScale()
    {
        app.reset({{"seen", false}});
        // The scale object outlives the cases and may still hold 1280 x 800 from an earlier one,
        // in which case the start would change nothing and signal nothing. This is done before the
        // connection, so it is not counted.
        ScreenUtil::instance().setWindowSize(ScreenUtil::kDesignWidth, ScreenUtil::kDesignHeight);
        // Gains one entry for each scale change, telling whether the root object existed at that
        // moment.
        QList<bool> rootExisted;
        // The view itself may not exist yet when the scale first changes, so it is tested before
        // its root object is asked for.
        const auto connection = connect(&ScreenUtil::instance(), &ScreenUtil::scaleChanged, this,
                                        [this, &rootExisted] { rootExisted << bool(app.view && app.view->rootObject()); });
        const bool started = app.startWindow();
        // The slot refers to a local list and a failing check returns at once, so the connection
        // is cut before the first check.
        disconnect(connection);
        QVERIFY(started);
        // A single false means one change, made before the root object. A second change would add
        // an entry, and a late one would read true.
        QCOMPARE(rootExisted, QList<bool>{false});
        QCOMPARE(ScreenUtil::instance().width(), 1280.0);
        QCOMPARE(ScreenUtil::instance().height(), 800.0);
    }

    // The window's first frame is the start screen alone: no root view, no
    // data controller (they read the credential store and set up TLS) made
    // before it. The root view then replaces it on every initial route, and
    // no frame in between shows neither (a blank window).
    void theStartScreenIsTheFirstFrameAndGivesWayToTheRoute_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("screen");
        QTest::newRow("first start") << QVariantMap{} << "splashScreen";
        QTest::newRow("second start") << QVariantMap{{"seen", false}} << "authScreen";
        // A stored login without a token or a scripted user answer stays on the loading screen,
        // which gives a steady state to wait for.
        QTest::newRow("stored session") << QVariantMap{{"seen", false}, {"logged_in", true}} << "loadingScreen";
    }

    void theStartScreenIsTheFirstFrameAndGivesWayToTheRoute()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, screen);
        app.reset(stored);
        // What one frame of the window contained: the start screen visible, the root view present,
        // the auth controller built.
        struct Frame {
            bool startScreen;
            bool rootView;
            bool controllers;
        };
        QList<Frame> frames;
        // The window has to be observed from its first frame, so the connection is made in the
        // callback given to startWindow(); connecting after it returns would miss the frames that
        // matter.
        const bool started = app.startWindow([this, &frames] {
            // The signal comes from the rendering thread while the GUI thread is held, so a direct
            // connection sees the items exactly as they went into this frame. A queued one would
            // run later and record a newer state.
            connect(app.view.get(), &QQuickWindow::afterSynchronizing, this, [this, &frames] {
                QQuickItem *start = app.engine->startScreen();
                frames << Frame{start && start->isVisible(), app.view->rootObject() != nullptr,
                                ControllerRegistry::instance().isPrepared<CoreAuthController>()};
            }, Qt::DirectConnection);
        });
        QVERIFY(started);
        // Waits for the route's screen first and for the start screen's removal after it, so that
        // the recorded frames include the change from one to the other.
        QTRY_COMPARE(app.screenName(), screen);
        QTRY_VERIFY(!app.engine->startScreen());
        // Without at least one recorded frame, first() below would have nothing to return.
        QVERIFY(!frames.isEmpty());
        QVERIFY(frames.first().startScreen);
        QVERIFY(!frames.first().rootView);
        QVERIFY(!frames.first().controllers);
        // Both may be present in one frame while they change places; a frame with neither is the
        // blank window.
        for (const Frame &frame : std::as_const(frames))
            QVERIFY(frame.startScreen || frame.rootView);
        // The engine's pointer being null is not enough: the item must also have left the window,
        // or it would stay there under the screens.
        QVERIFY(!app.view->contentItem()->findChild<QQuickItem *>(QStringLiteral("startScreen")));
    }

    void invalidAddressShowsTheMessageUnderTheField()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // An address without "@". The message must appear inside the field itself, which is why
        // errorText is searched within emailField.
        QVERIFY(app.type("emailField", "ada.example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QQuickItem *error = app.find("errorText", app.onScreen("emailField"));
        QTRY_COMPARE(error->property("text").toString(), t("invalidEmail"));
        QCOMPARE(router().routes(), QStringList{"/auth"});
        QVERIFY(!app.screenshot("05-auth-invalid-email").isEmpty());
    }

    void signUpThenSignInReachesTheDashboard()
    {
        app.reset({{"seen", false}});
        // The answer to this check decides the next screen: result false, an unknown address,
        // leads to sign-up; the login case scripts true and lands on the login screen.
        app.answer("POST", "/check-email", 200, QJsonObject{{"result", false}});
        app.answer("POST", "/register", 200, QJsonObject{});
        app.answer("POST", "/login", 200, QJsonObject{{"token", "abc"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));

        QVERIFY(app.type("emailField", "ada@example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("signUpScreen"));
        // The address typed on the previous screen has to be carried over to this one.
        QVERIFY(app.onScreen("usingLine")->property("text").toString().contains("ada@example.com"));
        QVERIFY(app.type("passwordField", "secret1"));
        QVERIFY(!app.screenshot("06-sign-up").isEmpty());
        QVERIFY(app.clickNamed("signUpButton"));
        // Waits for the stack to be replaced by the dashboard alone, so neither sign-up nor
        // "/auth" can be reached by going back.
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));

        // Sign-up sent the typed address and password, then signed in with the same.
        QByteArrayList paths;
        for (const auto &request : app.peer->requests())
            paths.append(request.method + ' ' + request.path);
        QVERIFY(paths.contains("POST /register"));
        // Other requests are recorded too, so the login is picked out by its path before its body
        // is compared.
        for (const auto &request : app.peer->requests()) {
            if (request.path == "/login") {
                QCOMPARE(request.jsonBody().value("email").toString(), QStringLiteral("ada@example.com"));
                QCOMPARE(request.jsonBody().value("password").toString(), QStringLiteral("secret1"));
            }
        }
        QQuickItem *user = app.onScreen("navigationUser");
        QVERIFY(user);
        // The user record has its own request, so the text is waited for and not expected as soon
        // as the dashboard shows.
        QTRY_COMPARE(user->property("text").toString(), QStringLiteral("ada@example.com"));
        QVERIFY(!app.screenshot("07-dashboard-signed-in").isEmpty());
    }

    void wrongPasswordStaysOnLoginWithTheServicesMessage()
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/check-email", 200, QJsonObject{{"result", true}});
        // The message is the service's own text. It must reach the dialog unchanged, so it is
        // compared as a literal further down and not through t().
        app.answer("POST", "/login", 401, QJsonObject{{"message", "These credentials do not match our records."}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.type("emailField", "ada@example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));

        // A short password never reaches the service.
        QVERIFY(app.type("passwordField", "abc"));
        QVERIFY(app.clickNamed("signInButton"));
        // The three letters of "abc" are refused in the form: the message stands under the
        // password field and no dialog opens.
        QTRY_COMPARE(app.find("errorText", app.onScreen("passwordField"))->property("text").toString(), t("enterMoreLetter"));

        QVERIFY(app.type("passwordField", "wrong-password"));
        QVERIFY(!app.screenshot("08-login").isEmpty());
        QVERIFY(app.clickNamed("signInButton"));
        QTRY_VERIFY(app.find("dialogBackdrop"));
        QTRY_COMPARE(app.onScreen("dialogMessage")->property("text").toString(),
                     QStringLiteral("These credentials do not match our records."));
        // The login screen lies over "/auth", so a user can go back and correct the address. The
        // refused password must not change that, neither while the dialog is open nor after it is
        // closed.
        QCOMPARE(router().routes(), (QStringList{"/auth", "/login"}));
        QVERIFY(!app.screenshot("09-message-dialog").isEmpty());
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(router().routes(), (QStringList{"/auth", "/login"}));
    }

    void forgottenPasswordThroughTheCodeCellsToANewPassword()
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/verify-reset-password", 200, QJsonObject{{"token", "reset"}});
        app.answer("POST", "/new-password-create", 200, QJsonObject{{"token", "fresh"}});
        app.answer("POST", "/login", 200, QJsonObject{{"token", "abc"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // The address has to be typed before leaving this screen. The login page is then pushed
        // directly, without the address check, so no answer for "/check-email" is scripted.
        QVERIFY(app.type("emailField", "ada@example.com"));
        router().push(QStringLiteral("/login"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QVERIFY(app.clickNamed("forgotPasswordLink"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("forgotPasswordScreen"));

        // Typing moves from cell to cell; the code is stored as typed.
        QVERIFY(app.settle());
        // Just the first cell is clicked. Each further digit goes to whichever cell has the focus,
        // so a focus that did not move on would spoil the code.
        QVERIFY(app.click(app.onScreen("codeCell0")));
        for (const char digit : {'4', '8', '1', '5', '1', '6'})
            QTest::keyClick(app.view.get(), digit);
        // Read from the controller, which joins the cells: the digits 4, 8, 1, 5, 1, 6 must come
        // out in that order, the repeated 1 included.
        QTRY_COMPARE(mobileAuth()->resetCode(), QStringLiteral("481516"));
        QVERIFY(!app.screenshot("14-forgot-password").isEmpty());
        QVERIFY(app.clickNamed("verifyButton"));
        // The new screen replaces the whole stack, so going back cannot return to a code that has
        // been used.
        QTRY_COMPARE(router().routes(), QStringList{"/change_password"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("changePasswordScreen"));
        // The flag collects over all recorded requests, as the verification is one among several;
        // one match of path and code is enough.
        bool sentCode = false;
        for (const auto &request : app.peer->requests())
            sentCode = sentCode || (request.path == "/verify-reset-password" && request.jsonBody().value("otp").toString() == "481516");
        QVERIFY(sentCode);

        QVERIFY(app.type("newPasswordField", "Secret1"));
        // Differs from the first entry in the case of one letter, so the comparison has to be
        // case-sensitive.
        QVERIFY(app.type("repeatedPasswordField", "secret1"));
        QVERIFY(app.clickNamed("changePasswordButton"));
        QTRY_COMPARE(app.find("errorText", app.onScreen("repeatedPasswordField"))->property("text").toString(),
                     t("passwordShouldBeSame"));
        QVERIFY(!app.screenshot("15-change-password").isEmpty());
        // The mismatch is caught on the page: the message appears and no navigation follows.
        QCOMPARE(router().routes(), QStringList{"/change_password"});

        // Just the second field is typed again. The new text must take the place of the old one,
        // since the two fields have to match for the change to go through.
        QVERIFY(app.type("repeatedPasswordField", "Secret1"));
        QVERIFY(app.clickNamed("changePasswordButton"));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
    }

    void passwordStartsHiddenAndTheEyeShowsIt()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        router().push(QStringLiteral("/login"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QQuickItem *field = app.onScreen("passwordField");
        // passwordField is the whole component; echoMode belongs to the text input inside it, and
        // the eye button is found in the same component.
        QQuickItem *input = app.find("textField", field);
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        QVERIFY(app.click(app.find("eyeToggle", field)));
        QTRY_COMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
    }

    void exampleModeOpensTheDashboardAndClearingItReturnsToAuth()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.type("emailField", "ada@example.com"));
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));

        // Without a signed-in user the menu greets a "Freelancer"; the first
        // item is highlighted on the dashboard.
        QCOMPARE(app.onScreen("navigationUser")->property("text").toString(), QStringLiteral("Freelancer"));
        // Item 0 belongs to "/dashboard", the current route, so it is selected without having been
        // clicked.
        QVERIFY(app.onScreen("navigationItem0")->property("selected").toBool());
        QVERIFY(!app.screenshot("10-navigation-expanded").isEmpty());
        QVERIFY(app.clickNamed("navigationToggle"));
        QQuickItem *menu = app.onScreen("navigationMenu");
        // `collapsed` flips first and the width follows, so the width is waited for separately;
        // otherwise the screenshot could show a menu halfway closed.
        QTRY_COMPARE(menu->property("collapsed").toBool(), true);
        QTRY_COMPARE(menu->width(), menu->property("collapsedWidth").toReal());
        QVERIFY(!app.screenshot("11-navigation-collapsed").isEmpty());

        // The dashboard's clear button calls the same toggle.
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // Leaving example mode replaces the stack, so the dashboard with its sample records is not
        // left underneath.
        QCOMPARE(router().routes(), QStringList{"/auth"});
        QQuickItem *input = app.find("textField", app.onScreen("emailField"));
        // The field was built anew with this screen, so the address typed before example mode must
        // have been kept outside the screen.
        QCOMPARE(input->property("text").toString(), QStringLiteral("ada@example.com"));
    }

    void settingsInExampleModeShowsTheRestrictedScreen()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        // Item 4 of the menu leads to the settings, which redirect to the restricted page in
        // example mode.
        QVERIFY(app.clickNamed("navigationItem4"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("restrictedScreen"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/restricted"));
        QVERIFY(!app.screenshot("12-restricted").isEmpty());
        QVERIFY(app.clickNamed("restrictedBackButton"));
        // This button ends on "/auth" with an empty stack beneath. Escape on the same page answers
        // differently and goes back one step.
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
    }

    void menuHighlightFollowsTheCurrentRoute()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        // Opens the dashboard without a session or example mode, as the highlight depends on the
        // route alone.
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.clickNamed("navigationItem1"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QTRY_VERIFY(app.onScreen("navigationItem1")->property("selected").toBool());
        // A route opened without the menu is highlighted all the same, and
        // only its item.
        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_VERIFY(app.onScreen("navigationItem3")->property("selected").toBool());
        // Item 3 is left out as the selected one. Item 1, lit a moment ago by the click, is the
        // one that would show a highlight left behind.
        for (int i : {0, 1, 2, 4})
            QVERIFY(!app.onScreen(QStringLiteral("navigationItem%1").arg(i))->property("selected").toBool());
    }

    void unknownNameShowsTheNotFoundView()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        router().push(QStringLiteral("/no_such_page"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("notFoundView"));
        // The view is an empty page, so it has a name to be recognised by but no child items.
        QCOMPARE(app.currentScreen()->childItems().size(), 0);
    }

    void storedSessionShowsLoadingThenTheDashboard()
    {
        // The second list fills the credential store. With the token there and the user request
        // answered below, the stored login is confirmed and leads on to the dashboard.
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }

    void unconfirmedSessionOffersTheWayToAuth()
    {
        // The login mark is stored, but there is no token and no answer for the user request, so
        // nothing confirms the session.
        app.reset({{"seen", false}, {"logged_in", true}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("loadingScreen"));
        // The way out is waited for, as it need not be visible from the moment the loading screen
        // appears.
        QTRY_VERIFY(app.onScreen("loadingFallback")->isVisible());
        QVERIFY(!app.screenshot("13-loading-unconfirmed").isEmpty());
        QVERIFY(app.clickNamed("loadingBackToSignIn"));
        // The loading screen is replaced, not covered, so going back from "/auth" does not lead to
        // it again.
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
    }

};

// Unlike the router's tests, these need a GUI application, because they open a window and send it
// mouse and key events.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
