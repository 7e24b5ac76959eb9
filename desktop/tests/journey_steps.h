#pragma once

#include <QJSValue>

// The steps every journey through the real window takes the same way: reading
// what a named item shows, the dashboard's cards and charts, signing up, in
// and out, and moving between the menu's screens. A journey keeps only what
// is its own; these are written once so a changed screen is fixed in one place.
//
// The steps check with QVERIFY/QTRY_*: a failure ends the step, and the
// calling test sees it through QTest::currentTestFailed().

#include "app_harness.h"

#include <QMetaMethod>

#include <algorithm>
#include <functional>

namespace brivane::testing {

struct JourneySteps {
    AppHarness &app;
    // Called before the dashboard is opened again (a journey whose tracker
    // runs on a moved clock keeps that clock up with the wall clock here).
    std::function<void()> beforeDashboard;

    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    QString textOf(const QString &name, QQuickItem *in = nullptr) const
    {
        QQuickItem *item = in ? app.find(name, in) : app.onScreen(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // The figure a dashboard card shows.
    QString smallCard(const char *card) const
    {
        return textOf(QStringLiteral("smallCardValue"), app.onScreen(QLatin1String(card)));
    }

    // The shown items of that name on the current screen, top to bottom.
    QList<QQuickItem *> cards(const QString &name) const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), name))
            if (card->isVisible())
                out.append(card);
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    }

    int shownCards(const QString &name) const { return int(cards(name).size()); }

    // The values a bar set of the dashboard's charts draws, asked of the
    // set the chart draws its bars from.
    QVariantList barValues(const char *chartName, const char *setName) const
    {
        QQuickItem *charts = app.onScreen(QStringLiteral("dashboardCharts"));
        QObject *chart = charts ? AppHarness::findItem(charts, QLatin1String(chartName), false) : nullptr;
        if (!chart)
            return {QStringLiteral("<no %1>").arg(QLatin1String(chartName))};
        QObject *set = chart->findChild<QObject *>(QLatin1String(setName));
        if (!set)
            return {QStringLiteral("<no %1>").arg(QLatin1String(setName))};
        QVariant values = set->property("values");
        if (values.metaType() == QMetaType::fromType<QJSValue>())
            values = values.value<QJSValue>().toVariant();
        return values.toList();
    }

    static double sumOf(const QVariantList &values)
    {
        double sum = 0;
        for (const QVariant &value : values)
            sum += value.toDouble();
        return sum;
    }

    // From "/auth" to the new account's dashboard. No password typed
    // earlier, for anyone, may wait in the field.
    void signUp(const QString &email, const QString &password) const
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("emailField", email));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.settle());
        QCOMPARE(textOf("textField", app.onScreen("passwordField")), QString());
        QVERIFY(app.type("passwordField", password));
        QVERIFY(app.clickNamed("signUpButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QVERIFY(app.settle());
    }

    // From "/auth" to a known account's dashboard.
    void signIn(const QString &email, const QString &password) const
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("emailField", email));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("loginScreen"), 15000);
        QVERIFY(app.settle());
        QCOMPARE(textOf("textField", app.onScreen("passwordField")), QString());
        QVERIFY(app.type("passwordField", password));
        QVERIFY(app.clickNamed("signInButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QVERIFY(app.settle());
    }

    void backToDashboard() const
    {
        if (beforeDashboard)
            beforeDashboard();
        Router::instance().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
    }

    // Opens the side menu's entry `item` (0 is the dashboard).
    void openFromMenu(int item, const char *screen) const
    {
        QVERIFY(app.clickNamed(QStringLiteral("navigationItem%1").arg(item)));
        QTRY_COMPARE(app.screenName(), QLatin1String(screen));
        QVERIFY(app.settle());
    }

    // Settings, "sign out", confirmed: back on "/auth" with no dialog left.
    void signOutFromSettings() const
    {
        openFromMenu(4, "settingsScreen");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(Router::instance().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
    }

    // The client form from the dashboard's quick action, saved with a name.
    void addClientFromDashboard(const QString &name) const
    {
        QVERIFY(app.revealAndClick(app.onScreen("addClientAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("clientNameField", name));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute() != QLatin1String("/create_client"), true, 15000);
    }

    // An hourly project's form, filled but not saved: the currencies are
    // loaded, so the caller picks one next.
    void fillHourlyProject(const QString &name, const QString &client, const QString &rate) const
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("projectNameField", name));
        QVERIFY(app.choose("projectClientChoice", client));
        QVERIFY(app.choose("projectContractChoice", t("hourly")));
        QVERIFY(app.type("projectPriceField", rate));
        QTRY_VERIFY(app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("count").toInt() > 0);
    }

    // The dashboard's quick action to an hourly project, saved.
    void addHourlyProjectFromDashboard(const QString &name, const QString &client, const QString &rate,
                                       const QString &currency) const
    {
        QVERIFY(app.revealAndClick(app.onScreen("addProjectAction")));
        fillHourlyProject(name, client, rate);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app.choose("projectCurrencyChoice", currency));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute() != QLatin1String("/create_project"), true, 15000);
    }

    // The transaction list, then its form.
    void openTransactionForm() const
    {
        Router::instance().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.clickNamed("addTransactionButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QVERIFY(app.settle());
    }

    // A paid transaction of `project`, saved from the transaction list; back
    // on the list once it is stored.
    void enterTransaction(const QString &title, const QString &price, const QString &type,
                          const QString &project) const
    {
        openTransactionForm();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app.type("titleField", title));
        QVERIFY(app.type("priceField", price));
        QVERIFY(app.choose("typeDropdown", type));
        QVERIFY(app.choose("statusDropdown", t("paid")));
        QVERIFY(app.choose("projectDropdown", project));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("transactionListScreen"), 15000);
    }

    // Saves the window at a small and a large size, then goes back to the
    // journey's own size.
    void shotsAtTwoSizes(const QString &name) const
    {
        const QSize before = app.view->size();
        app.view->resize(800, 600);
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot(name + QStringLiteral("-small")).isEmpty());
        app.view->resize(1600, 1000);
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot(name + QStringLiteral("-large")).isEmpty());
        app.view->resize(before);
        QVERIFY(app.settle());
    }
};

} // namespace brivane::testing
