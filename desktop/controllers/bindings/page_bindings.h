#pragma once

#include "router/get_page.h"

#include <vector>

namespace brivane {

// The bindings each route lists, in order. A page controller's binding joins
// its list when that controller lands with its screens.
using BindingList = std::vector<GetPage::BindingFactory>;

BindingList dashboardBindings();         // DashboardBinding, LogPageBinding
BindingList clientPageBindings();        // ClientPageBinding
BindingList projectPageBindings();       // ProjectPageBinding
BindingList transactionPageBindings();   // TransactionPageBinding
BindingList createLogBindings();         // LogPageBinding, ProjectPageBinding
BindingList logPageBindings();           // LogPageBinding
BindingList settingsBindings();          // SettingsPageBinding
BindingList serviceChoiceBindings();      // ServicePageBinding
BindingList featureSuggestionBindings(); // FeatureSuggestionBinding, FeatureSuggestionPageBinding
BindingList reportBindings();            // ReportPageBinding
BindingList pendingChangesBindings();    // PendingChangesPageBinding

} // namespace brivane
