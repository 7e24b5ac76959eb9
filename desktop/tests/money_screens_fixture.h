/*
 * Sets up and reads the app's window for tests of the money and time screens. The start methods
 * script the service's answers first, open the window next, and then wait for the dashboard and
 * its data, so a test begins on loaded screens. The reading methods look items up by object name
 * and return a marker value when the item they need is missing, which makes a failed comparison
 * say what was absent. The clock goes in before the window opens and comes out after it closes.
 */
#pragma once

// What the money and time screen tests share: a window signed in from a
// stored session (or in example mode) against the scripted HTTPS service,
// a tracker clock the test moves, and the ways a user reads the screens.

#include "app_harness.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "fake_tracker_clock.h"
#include "records_json.h"

#include <QGuiApplication>
#include <QJsonArray>

namespace brivane::testing {

namespace money {
inline QJsonObject list(const QJsonArray &items)
{
    return json::envelope(items);
}

inline const QJsonArray kCurrencies{json::currency(1, QStringLiteral("USD"), QStringLiteral("$")),
                             json::currency(2, QStringLiteral("EUR"), QStringLiteral("€"))};
} // namespace money

class MoneyScreensFixture
{
protected:
    // Every case runs on a tracker clock of its own that the test moves.
    void useTestClock()
    {
        // The address of the member is installed, and the assignment below resets it in place, so
        // time moved by an earlier case does not carry over.
        TrackerClock::setInstance(&clock);
        clock = FakeTrackerClock{};
    }
    void closeWindowAndClock()
    {
        // The window goes first, so nothing in it can still ask for the clock once the pointer is
        // cleared.
        app.tearDown();
        TrackerClock::setInstance(nullptr);
    }

    // Members are destroyed in reverse order, `clock` before `app`, so call closeWindowAndClock()
    // before the fixture goes away.
    AppHarness app;
    FakeTrackerClock clock;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }
    // Replaces each "%1" in the translation; a text without one comes back unchanged.
    static QString f(const char *key, const QString &value) { return t(key).replace(QStringLiteral("%1"), value); }

    QString textOf(const QString &name, QQuickItem *in = nullptr)
    {
        // A null `in` means the whole screen, not an empty search.
        QQuickItem *item = in ? app.find(name, in) : app.onScreen(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Example mode from the sign-in screen: the samples fill every list.
    void startInExampleMode()
    {
        app.reset({{"seen", false}});
        app.answer("GET", "/currencies/", 200, money::list(money::kCurrencies));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("balanceText"), QStringLiteral("$3800.0"));
    }

    // A stored session whose lists the service answers as given.
    void startSignedIn(const QJsonArray &clients, const QJsonArray &projects, const QJsonArray &transactions = {},
                       const QJsonArray &logs = {})
    {
        // A failing check in here returns from this method only; the calling test carries on with
        // its next line.
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.answer("GET", "/currencies/", 200, money::list(money::kCurrencies));
        app.answer("GET", "/clients/", 200, money::list(clients));
        app.answer("GET", "/projects/", 200, money::list(projects));
        app.answer("GET", "/transactions/", 200, money::list(transactions));
        app.answer("GET", "/logs/", 200, money::list(logs));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        // The dashboard can show before the lists are in, so each controller's count is awaited
        // too. For an empty list the count 0 may match before any answer has arrived.
        QTRY_COMPARE(Get::find<ClientController>()->clients().size(), std::size_t(clients.size()));
        QTRY_COMPARE(Get::find<ProjectController>()->projects().size(), std::size_t(projects.size()));
        QTRY_COMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(transactions.size()));
        QTRY_COMPARE(Get::find<LogController>()->logs().size(), std::size_t(logs.size()));
    }

    void switchToTurkish()
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QVERIFY(app.settle());
    }

    // Chooses an entry of a CustomDropdownButton as a click on it would.
    bool choose(const QString &dropdownName, int index)
    {
        QQuickItem *dropdown = app.onScreen(dropdownName);
        QQuickItem *box = dropdown ? app.find(QStringLiteral("dropdown"), dropdown) : nullptr;
        if (!box)
            return false;
        // True means the call was made; `index` is not checked against the entries.
        return QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
    }

    int chosenIndex(const QString &dropdownName)
    {
        QQuickItem *dropdown = app.onScreen(dropdownName);
        // -2 stays distinct from -1, Qt's usual index for no selection.
        return dropdown ? dropdown->property("selectedIndex").toInt() : -2;
    }

    QString errorUnder(const QString &name)
    {
        QQuickItem *field = app.onScreen(name);
        if (!field)
            return QStringLiteral("<no %1>").arg(name);
        return field->property("errorText").toString();
    }

    QList<QQuickItem *> cards()
    {
        QList<QQuickItem *> out = AppHarness::findAll(app.currentScreen(), QStringLiteral("transactionCard"));
        // `y` is relative to the parent, so this order holds for cards that share one.
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    }

    QString dialogTitle() { return textOf(QStringLiteral("dialogTitle"), app.find(QStringLiteral("dialogLayer"))); }
};

} // namespace brivane::testing
