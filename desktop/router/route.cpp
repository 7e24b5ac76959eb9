/*
 * Builds the route table that the router matches names against, and owns it for as long as it is
 * in use. The first lookup fills one table held in a function-local static; later lookups hand out
 * references into that same table. Each entry ties a route name to its screen's resource path, the
 * binding factories and the guards, which are stored here and not run. A rebuild detaches the
 * router first and then frees the table, so references taken earlier end there.
 */
#include "router/route.h"
#include "router/route_names.h"

#include "controllers/bindings/page_bindings.h"
#include "router/middlewares/example_restricted_middleware.h"
#include "router/router.h"

#include <memory>

namespace brivane {

// The prefix already ends in a slash, so `relative` must start without one:
// "screens/auth/LoginScreen.qml" gives "qrc:/Brivane/App/screens/auth/LoginScreen.qml".
QString screenPath(const QString &relative)
{
    return QStringLiteral("qrc:/Brivane/App/") + relative;
}

namespace {

struct Table {
    std::vector<GetPage> pages;
    // A copy with its own address, so a caller can keep a pointer to it apart from the list.
    GetPage notFound;
};

std::unique_ptr<Table> buildTable()
{
    auto table = std::make_unique<Table>();
    // Its constructor takes the session controller from the registry, so that controller has to be
    // registered before the first lookup. Every route listing this guard shares the one object.
    auto restricted = std::make_shared<ExampleRestrictedMiddleware>();

    // The defaults let a plain route give just a name and a screen; a later argument needs the
    // earlier ones spelled out, as "/restricted" does with two empty lists.
    auto page = [](QString name, QString screen, std::vector<GetPage::BindingFactory> bindings = {},
                   std::vector<std::shared_ptr<RouteMiddleware>> guards = {}, bool fullscreenDialog = false) {
        // The values follow the order of GetPage's fields, so reordering that struct means
        // changing this line too.
        return GetPage{std::move(name), screenPath(screen), std::move(bindings), std::move(guards), fullscreenDialog};
    };

    // The not-found page has to stay first, because it is picked by position below. "/restricted"
    // carries no guard, since it is where the guard itself sends requests.
    table->pages = {
        page(Routes::notFound, QStringLiteral("router/NotFoundView.qml")),
        page(Routes::splash, QStringLiteral("screens/welcome/SplashScreen.qml")),
        page(Routes::onboarding, QStringLiteral("screens/welcome/OnboardingScreen.qml")),
        page(Routes::auth, QStringLiteral("screens/auth/AuthScreen.qml")),
        page(Routes::signUp, QStringLiteral("screens/auth/SignUpScreen.qml")),
        page(Routes::login, QStringLiteral("screens/auth/LoginScreen.qml")),
        page(Routes::serviceChoice, QStringLiteral("screens/auth/ServiceChoiceScreen.qml"), serviceChoiceBindings()),
        page(Routes::forgotPassword, QStringLiteral("screens/auth/ForgotPassword.qml")),
        page(Routes::dashboard, QStringLiteral("screens/dashboard/Dashboard.qml"),
             dashboardBindings()),
        page(Routes::changePassword, QStringLiteral("screens/auth/ChangePasswordScreen.qml")),
        page(Routes::clientList, QStringLiteral("screens/client/ClientListScreen.qml"), clientPageBindings()),
        page(Routes::createClient, QStringLiteral("screens/client/CreateClientScreen.qml"), clientPageBindings()),
        page(Routes::editClient, QStringLiteral("screens/client/EditClientScreen.qml"), clientPageBindings()),
        page(Routes::clientDetail, QStringLiteral("screens/client/ClientDetailScreen.qml"), clientPageBindings()),
        page(Routes::projectList, QStringLiteral("screens/project/ProjectListScreen.qml"), projectPageBindings()),
        page(Routes::createProject, QStringLiteral("screens/project/CreateProjectScreen.qml"), projectPageBindings()),
        page(Routes::editProject, QStringLiteral("screens/project/EditProjectScreen.qml"), projectPageBindings()),
        page(Routes::projectDetail, QStringLiteral("screens/project/ProjectDetailScreen.qml"), projectPageBindings()),
        page(Routes::transactionList, QStringLiteral("screens/transaction/TransactionListScreen.qml"), transactionPageBindings()),
        page(Routes::createTransaction, QStringLiteral("screens/transaction/CreateTransactionScreen.qml"), transactionPageBindings()),
        page(Routes::editTransaction, QStringLiteral("screens/transaction/EditTransactionScreen.qml"), transactionPageBindings()),
        page(Routes::createLog, QStringLiteral("screens/log_track/CreateLogScreen.qml"), createLogBindings()),
        page(Routes::createLogProjectList, QStringLiteral("screens/log_track/SelectProjectListScreen.qml"), logPageBindings()),
        page(Routes::restricted, QStringLiteral("screens/restricted_page/RestrictedScreen.qml"), {}, {},
             /*fullscreenDialog=*/true),
        page(Routes::loading, QStringLiteral("screens/loading_page/LoadingScreen.qml")),
        page(Routes::settings, QStringLiteral("screens/settings/SettingsScreen.qml"), settingsBindings(),
             {restricted}),
        page(Routes::suggestFeatureList, QStringLiteral("screens/suggest_feature/SuggestFeatureListScreen.qml"),
             featureSuggestionBindings()),
        page(Routes::report, QStringLiteral("screens/report/ReportScreen.qml"), reportBindings()),
        page(Routes::pendingChanges, QStringLiteral("screens/pending_changes/PendingChangesScreen.qml"),
             pendingChangesBindings()),
    };
    table->notFound = table->pages.front();
    return table;
}

// Returns the owning pointer itself, not the table, so that a rebuild can empty it and the next
// call finds null and builds again.
std::unique_ptr<Table> &table()
{
    static std::unique_ptr<Table> t;
    if (!t)
        t = buildTable();
    return t;
}

} // namespace

const std::vector<GetPage> &AppRouter::pages()
{
    return table()->pages;
}

const GetPage &AppRouter::notFound()
{
    return table()->notFound;
}

void AppRouter::rebuild()
{
    // Dropped now, built again at the next lookup.
    Router::instance().setTable(nullptr, nullptr);
    // Comes after the router let go of its pointers, which would otherwise point into freed
    // memory.
    table().reset();
}

} // namespace brivane
