/*
 * Gives each route its list of binding factories, from which the page controllers behind its
 * screens get registered. The functions share no state: a call builds a fresh list through
 * GetPage::binding and returns it by value. A binding that several routes need, such as
 * LogPageBinding, is named in each of their lists instead of being shared between them.
 */
#include "controllers/bindings/page_bindings.h"

#include "controllers/client_page_controller.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/feature_suggestion_page_controller.h"
#include "controllers/service_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/pending_changes_page_controller.h"
#include "controllers/project_page_controller.h"
#include "controllers/settings_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/bindings/feature_suggestion_binding.h"
#include "reports/report_page_controller.h"

namespace brivane {

// Each list names, in order, the bindings of its routes.

BindingList dashboardBindings()
{
    return {GetPage::binding<DashboardBinding>(), GetPage::binding<LogPageBinding>()};
}

// ClientPageBinding has already run at start-up through MobileStartUpBindings. Running it again
// for a route finds the controller registered and leaves it alone, so its target client carries
// over between the client screens.
BindingList clientPageBindings()
{
    return {GetPage::binding<ClientPageBinding>()};
}

BindingList projectPageBindings()
{
    return {GetPage::binding<ProjectPageBinding>()};
}

BindingList transactionPageBindings()
{
    return {GetPage::binding<TransactionPageBinding>()};
}

BindingList createLogBindings()
{
    return {GetPage::binding<LogPageBinding>(), GetPage::binding<ProjectPageBinding>()};
}

BindingList logPageBindings()
{
    return {GetPage::binding<LogPageBinding>()};
}

BindingList settingsBindings()
{
    return {GetPage::binding<SettingsPageBinding>()};
}

BindingList serviceChoiceBindings()
{
    return {GetPage::binding<ServicePageBinding>()};
}

BindingList featureSuggestionBindings()
{
    return {GetPage::binding<FeatureSuggestionBinding>(), GetPage::binding<FeatureSuggestionPageBinding>()};
}

BindingList reportBindings()
{
    return {GetPage::binding<ReportPageBinding>()};
}

} // namespace brivane

namespace brivane {

BindingList pendingChangesBindings()
{
    return {GetPage::binding<PendingChangesPageBinding>()};
}

} // namespace brivane
