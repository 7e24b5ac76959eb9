#pragma once

// The steps of choosing a service in the window, shared by the journeys
// against services started by the tests and against the installed one.

#include "app_harness.h"
#include "services/service_address.h"

namespace brivane::testing {

struct ServiceSteps {
    AppHarness &app;

    QString shown(const char *name) const
    {
        QQuickItem *item = app.onScreen(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

    // On the service screen: the address typed and asked.
    void ask(const QUrl &base) const
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("serviceChoiceScreen"));
        QVERIFY(app.type("serviceAddressField", ServiceAddress::shortForm(base)));
        QVERIFY(app.revealAndClick(app.onScreen("checkServiceButton")));
    }

    // The fingerprint shown is the one the service's operator sees
    // (`expected`); trusted, the service is found and used.
    void compareTrustAndUse(const QString &expected) const
    {
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen("certificateFacts") && app.onScreen("certificateFacts")->isVisible(), 15000);
        QCOMPARE(shown("certificateFingerprint"), expected);
        QVERIFY(app.revealAndClick(app.onScreen("trustAuthorityButton")));
        QTRY_VERIFY2_WITH_TIMEOUT(app.onScreen("useServiceButton") && app.onScreen("useServiceButton")->isVisible(),
                                  qPrintable(shown("serviceMessage")), 15000);
        QVERIFY(app.revealAndClick(app.onScreen("useServiceButton")));
    }

    void signUp(const char *email) const
    {
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("authScreen"), 15000);
        QVERIFY(app.type("emailField", QString::fromLatin1(email)));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.type("passwordField", QStringLiteral("secret-pass-1")));
        QVERIFY(app.clickNamed("signUpButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
    }
};

} // namespace brivane::testing
