#pragma once

#include "controllers/auth_controller.h"
#include "controllers/client_page_controller.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/feature_suggestion_page_controller.h"
#include "controllers/service_in_use.h"
#include "controllers/service_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/navigation_menu_controller.h"
#include "controllers/pending_changes_page_controller.h"
#include "controllers/project_page_controller.h"
#include "controllers/settings_page_controller.h"
#include "controllers/sync_indicator_controller.h"
#include "controllers/transaction_page_controller.h"
#include "reports/report_page_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// How screens reach controllers in the registry. Permanent controllers are
// properties; a page controller is asked for with the asking screen's route
// key: the one its route's bindings registered, or, when none is registered
// yet, a new one owned by that route (so it dies with the route).
class ControllersBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Controllers)
    QML_SINGLETON
    Q_PROPERTY(brivane::MobileAuthController *mobileAuth READ mobileAuth NOTIFY registryChanged)
    // The permanent data controllers, for the lists and figures screens show.
    Q_PROPERTY(QObject *session READ session NOTIFY registryChanged)
    Q_PROPERTY(QObject *config READ config NOTIFY registryChanged)
    Q_PROPERTY(QObject *currencies READ currencies NOTIFY registryChanged)
    Q_PROPERTY(QObject *projects READ projects NOTIFY registryChanged)
    Q_PROPERTY(QObject *transactions READ transactions NOTIFY registryChanged)
    Q_PROPERTY(QObject *clients READ clients NOTIFY registryChanged)
    Q_PROPERTY(QObject *logs READ logs NOTIFY registryChanged)
    Q_PROPERTY(QObject *billing READ billing NOTIFY registryChanged)
    Q_PROPERTY(brivane::ServiceInUse *service READ service CONSTANT)
    // Where the signed-in account's changes stand (one for the whole run).
    Q_PROPERTY(brivane::SyncIndicatorController *syncIndicator READ syncIndicator NOTIFY registryChanged)

public:
    explicit ControllersBridge(QObject *parent = nullptr);

    [[nodiscard]] MobileAuthController *mobileAuth() const;
    [[nodiscard]] QObject *session() const;
    [[nodiscard]] QObject *config() const;
    [[nodiscard]] QObject *currencies() const;
    [[nodiscard]] QObject *projects() const;
    [[nodiscard]] QObject *transactions() const;
    [[nodiscard]] QObject *clients() const;
    [[nodiscard]] QObject *logs() const;
    [[nodiscard]] QObject *billing() const;
    [[nodiscard]] ServiceInUse *service() const;
    [[nodiscard]] SyncIndicatorController *syncIndicator() const;

    // The desktop start-up registrations again ("/auth" and "/loading" run
    // them each time they build); existing instances stay.
    Q_INVOKABLE void runMobileStartUpBindings();

    Q_INVOKABLE brivane::NavigationMenuController *navigationMenu(quint64 routeKey);
    Q_INVOKABLE brivane::ClientPageController *clientPage(quint64 routeKey);
    Q_INVOKABLE brivane::ProjectPageController *projectPage(quint64 routeKey);
    Q_INVOKABLE brivane::TransactionPageController *transactionPage(quint64 routeKey);
    Q_INVOKABLE brivane::LogPageController *logPage(quint64 routeKey);
    Q_INVOKABLE brivane::DashboardPageController *dashboardPage(quint64 routeKey);
    Q_INVOKABLE brivane::FeatureSuggestionPageController *featureSuggestionPage(quint64 routeKey);
    Q_INVOKABLE brivane::ServicePageController *servicePage(quint64 routeKey);
    Q_INVOKABLE brivane::SettingsPageController *settingsPage(quint64 routeKey);
    Q_INVOKABLE brivane::ReportPageController *reportPage(quint64 routeKey);
    Q_INVOKABLE brivane::PendingChangesPageController *pendingChangesPage(quint64 routeKey);
    // The suggestion list's data controller belongs to its route too.
    Q_INVOKABLE QObject *featureSuggestions(quint64 routeKey);

Q_SIGNALS:
    // Only when the registry is rebuilt from scratch (tests).
    void registryChanged();

private:
    template<typename T>
    T *forRoute(quint64 routeKey);
};

} // namespace brivane
