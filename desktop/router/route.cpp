#include "router/route.h"

#include "controllers/bindings/page_bindings.h"
#include "router/middlewares/example_restricted_middleware.h"
#include "router/router.h"

#include <memory>

namespace brivane {

QString screenPath(const QString &relative)
{
    return QStringLiteral("qrc:/Brivane/App/") + relative;
}

namespace {

struct Table {
    std::vector<GetPage> pages;
    GetPage notFound;
};

std::unique_ptr<Table> buildTable()
{
    auto table = std::make_unique<Table>();
    auto restricted = std::make_shared<ExampleRestrictedMiddleware>();

    auto page = [](QString name, QString screen, std::vector<GetPage::BindingFactory> bindings = {},
                   std::vector<std::shared_ptr<RouteMiddleware>> guards = {}, bool fullscreenDialog = false) {
        return GetPage{std::move(name), screenPath(screen), std::move(bindings), std::move(guards), fullscreenDialog};
    };

    table->pages = {
        page(QStringLiteral("/not-found"), QStringLiteral("router/NotFoundView.qml")),
        page(QStringLiteral("/splash"), QStringLiteral("screens/welcome/SplashScreen.qml")),
        page(QStringLiteral("/onboarding"), QStringLiteral("screens/welcome/OnboardingScreen.qml")),
        page(QStringLiteral("/auth"), QStringLiteral("screens/auth/AuthScreen.qml")),
        page(QStringLiteral("/sign_up"), QStringLiteral("screens/auth/SignUpScreen.qml")),
        page(QStringLiteral("/login"), QStringLiteral("screens/auth/LoginScreen.qml")),
        page(QStringLiteral("/forgot_password"), QStringLiteral("screens/auth/ForgotPassword.qml")),
        page(QStringLiteral("/dashboard"), QStringLiteral("screens/dashboard/Dashboard.qml"),
             dashboardBindings()),
        page(QStringLiteral("/change_password"), QStringLiteral("screens/auth/ChangePasswordScreen.qml")),
        page(QStringLiteral("/client_list"), QStringLiteral("screens/client/ClientListScreen.qml"), clientPageBindings()),
        page(QStringLiteral("/create_client"), QStringLiteral("screens/client/CreateClientScreen.qml"), clientPageBindings()),
        page(QStringLiteral("/edit_client"), QStringLiteral("screens/client/EditClientScreen.qml"), clientPageBindings()),
        page(QStringLiteral("/client_detail"), QStringLiteral("screens/client/ClientDetailScreen.qml"), clientPageBindings()),
        page(QStringLiteral("/project_list"), QStringLiteral("screens/project/ProjectListScreen.qml"), projectPageBindings()),
        page(QStringLiteral("/create_project"), QStringLiteral("screens/project/CreateProjectScreen.qml"), projectPageBindings()),
        page(QStringLiteral("/edit_project"), QStringLiteral("screens/project/EditProjectScreen.qml"), projectPageBindings()),
        page(QStringLiteral("/project_detail"), QStringLiteral("screens/project/ProjectDetailScreen.qml"), projectPageBindings()),
        page(QStringLiteral("/transaction_list"), QStringLiteral("screens/transaction/TransactionListScreen.qml"), transactionPageBindings()),
        page(QStringLiteral("/create_transaction"), QStringLiteral("screens/transaction/CreateTransactionScreen.qml"), transactionPageBindings()),
        page(QStringLiteral("/edit_transaction"), QStringLiteral("screens/transaction/EditTransactionScreen.qml"), transactionPageBindings()),
        page(QStringLiteral("/create_log"), QStringLiteral("screens/log_track/CreateLogScreen.qml"), createLogBindings()),
        page(QStringLiteral("/create_log_project_list"), QStringLiteral("screens/log_track/SelectProjectListScreen.qml"), logPageBindings()),
        page(QStringLiteral("/restricted"), QStringLiteral("screens/restricted_page/RestrictedScreen.qml"), {}, {},
             /*fullscreenDialog=*/true),
        page(QStringLiteral("/loading"), QStringLiteral("screens/loading_page/LoadingScreen.qml")),
        page(QStringLiteral("/settings"), QStringLiteral("screens/settings/SettingsScreen.qml"), settingsBindings(),
             {restricted}),
        page(QStringLiteral("/suggest_feature_list"), QStringLiteral("screens/suggest_feature/SuggestFeatureListScreen.qml"),
             featureSuggestionBindings()),
    };
    table->notFound = table->pages.front();
    return table;
}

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
    table().reset();
}

} // namespace brivane
