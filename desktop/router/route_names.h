#pragma once

#include <QString>

namespace brivane {

// Every route name of the application, in one place: code navigates with
// these constants, so a misspelt name is a compile error rather than a
// "not found" screen at run time. The texts are what the route table,
// the saved state and the tests know the routes by.
namespace Routes {
inline const QString notFound = QStringLiteral("/not-found");
inline const QString splash = QStringLiteral("/splash");
inline const QString onboarding = QStringLiteral("/onboarding");
inline const QString auth = QStringLiteral("/auth");
inline const QString signUp = QStringLiteral("/sign_up");
inline const QString login = QStringLiteral("/login");
inline const QString serviceChoice = QStringLiteral("/service_choice");
inline const QString forgotPassword = QStringLiteral("/forgot_password");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString changePassword = QStringLiteral("/change_password");
inline const QString clientList = QStringLiteral("/client_list");
inline const QString createClient = QStringLiteral("/create_client");
inline const QString editClient = QStringLiteral("/edit_client");
inline const QString clientDetail = QStringLiteral("/client_detail");
inline const QString projectList = QStringLiteral("/project_list");
inline const QString createProject = QStringLiteral("/create_project");
inline const QString editProject = QStringLiteral("/edit_project");
inline const QString projectDetail = QStringLiteral("/project_detail");
inline const QString transactionList = QStringLiteral("/transaction_list");
inline const QString createTransaction = QStringLiteral("/create_transaction");
inline const QString editTransaction = QStringLiteral("/edit_transaction");
inline const QString createLog = QStringLiteral("/create_log");
inline const QString createLogProjectList = QStringLiteral("/create_log_project_list");
inline const QString restricted = QStringLiteral("/restricted");
inline const QString loading = QStringLiteral("/loading");
inline const QString settings = QStringLiteral("/settings");
inline const QString suggestFeatureList = QStringLiteral("/suggest_feature_list");
inline const QString report = QStringLiteral("/report");
inline const QString pendingChanges = QStringLiteral("/pending-changes");
} // namespace Routes

} // namespace brivane
