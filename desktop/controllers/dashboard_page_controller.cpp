/*
 * Keeps the dashboard's balance, counts and charts in step with the record lists. onInit connects
 * the lists' change signals first, then restores the stored period and currency and works out the
 * first figures. From then on getBalance renews the balance text, while figuresChanged makes QML
 * reread the counts and also triggers computeCharts, which ends in chartsChanged. The chosen
 * period and currency live in m_period, which the user's steps change and then store. The quick
 * actions that need a client and a project pass requireClientAndProject before they navigate.
 */
#include "controllers/dashboard_page_controller.h"

#include "controllers/parts/dashboard_choice.h"

#include "tracker/tracker_clock.h"
#include "controllers/log_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDashboard, "brivane.dashboard")

namespace brivane {

namespace {
// The list accessors return references, so the empty fallback must outlive the call; these stand
// in when a data controller is missing.
const RecordList<Currency> kNoCurrencies;
const RecordList<TransactionObject> kNoTransactions;
const RecordList<Project> kNoProjects;
const RecordList<Client> kNoClients;

QString loadingText()
{
    return allTranslations().text(QStringLiteral("loading")) + QStringLiteral("...");
}

// For the free function below: inside a QObject member function the name tr would find QObject::tr
// instead.
QString tr(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

QLocale shownLocale()
{
    return allTranslations().locale().value_or(QLocale(QLocale::English));
}
} // namespace

// Clients are tested first, so with neither clients nor projects only the client dialog is shown.
// A missing controller counts as an empty list. Once a dialog is asked for the result is false,
// whatever the user then picks, so the caller drops its action.
bool requireClientAndProject(NeededFor purpose)
{
    auto *clients = Get::find<ClientController>();
    auto *projects = Get::find<ProjectController>();
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    if (!clients || clients->clients().empty()) {
        options.confirmButtonText = tr("createClient");
        options.toRouteOnConfirm = Routes::createClient;
        showMessageDialog(tr(purpose == NeededFor::transaction ? "clientNeededBodyTransaction"
                                                               : "clientNeededBodyTrackLog"),
                          tr("clientNeededTitle"), options);
        return false;
    }
    if (!projects || projects->projects().empty()) {
        options.confirmButtonText = tr("createProject");
        options.toRouteOnConfirm = Routes::createProject;
        showMessageDialog(tr(purpose == NeededFor::transaction ? "projectNeededBody" : "projectNeededBodyTrackLog"),
                          tr("projectNeededTitle"), options);
        return false;
    }
    return true;
}

// Looks the data controllers up once and keeps plain pointers it does not own. Any of them may be
// null, and one registered later is not picked up, so they have to be in place before this is
// built.
DashboardPageController::DashboardPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_clientController(Get::find<ClientController>())
    , m_transactionController(Get::find<TransactionController>())
    , m_currencyController(Get::find<CurrencyController>())
    , m_logController(Get::find<LogController>())
    , m_balanceText(loadingText())
{
}

void DashboardPageController::onInit()
{
    Controller::onInit();
    // Read once per instance, in line with the CONSTANT property: a later toggle does not reach
    // this controller.
    if (auto *auth = Get::find<CoreAuthController>())
        m_exampleMode = auth->getExampleMode();
    // The charts and the owed list follow the lists and the chosen currency.
    connect(this, &DashboardPageController::figuresChanged, this, &DashboardPageController::computeCharts);
    // The charts are built with the shown locale, so a language change needs a rebuild even when
    // no record changed.
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &DashboardPageController::computeCharts);
    if (m_currencyController) {
        connect(m_currencyController, &CurrencyController::currenciesChanged, this,
                [this] { _handleCurrenciesChange(); });
    }
    if (m_transactionController) {
        connect(m_transactionController->transactionsModel(), &RecordListModelBase::changed, this,
                [this] { _handleTransactionChange(); });
    }
    // A period step only emits the signal; this connection is what makes the balance follow it.
    connect(this, &DashboardPageController::dashboardReportDayChanged, this, [this] { _handleReportDayChange(); });
    // The counts and minutes follow their lists.
    if (m_projectController)
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    if (m_clientController)
        connect(m_clientController->clientsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    if (m_logController) {
        // Two signals lead to figuresChanged. computeCharts rebuilds from the full lists, so a
        // change that raises both only repeats the work.
        connect(m_logController, &Controller::updated, this, &DashboardPageController::figuresChanged);
        connect(m_logController->logsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    }
    // The period and currency chosen last time, when there is one.
    if (const auto days = dashboard_choice::storedDays())
        m_period.setDays(*days);
    if (auto currency = dashboard_choice::pick(currencies()))
        m_period.setCurrency(std::move(currency));
    // Restoring wrote to m_period directly, without dashboardReportDayChanged, so the first
    // balance is worked out here. Without a currency it stays the loading text until the currency
    // list changes.
    getBalance();
    computeCharts();
}

const RecordList<Currency> &DashboardPageController::currencies() const
{
    return m_currencyController ? m_currencyController->currencies() : kNoCurrencies;
}

const RecordList<TransactionObject> &DashboardPageController::transactions() const
{
    return m_transactionController ? m_transactionController->transactions() : kNoTransactions;
}

const RecordList<Project> &DashboardPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

const RecordList<Client> &DashboardPageController::clients() const
{
    return m_clientController ? m_clientController->clients() : kNoClients;
}

QString DashboardPageController::totalLogs() const
{
    return m_logController ? m_logController->getTotalMinofAllLogs() : LogController::twoDigits(0);
}

QString DashboardPageController::lastSevenDaysLogs() const
{
    if (!m_logController)
        return LogController::twoDigits(0);
    // The window is fixed at 7 days, whatever period the balance uses. It is measured from now()
    // at each read, but QML reads again only on figuresChanged.
    return LogController::getFormattedDuration(std::chrono::seconds(secondsSince(m_logController->logs(), now(), 7)));
}

QDateTime DashboardPageController::now() const
{
    // The tracker's clock: the wall clock, or the one a test moves by hand.
    return TrackerClock::instance().now();
}

RecordList<Project> DashboardPageController::activeprojects() const
{
    RecordList<Project> out;
    for (const auto &project : projects()) {
        if (project && project->status == ProjectStatus::active)
            out.push_back(project);
    }
    return out;
}

int DashboardPageController::activeProjectCount() const
{
    // Same test as in activeprojects(), without building a list; the two must change together.
    // Null entries are skipped before the status is read.
    return static_cast<int>(std::count_if(projects().begin(), projects().end(), [](const RecordPtr<Project> &p) {
        return p && p->status == ProjectStatus::active;
    }));
}

int DashboardPageController::clientCount() const
{
    return static_cast<int>(clients().size());
}

int DashboardPageController::transactionCount() const
{
    return static_cast<int>(transactions().size());
}

void DashboardPageController::setBalanceText(const QString &text)
{
    // Signals only when the text really changed, so repeated getBalance() calls do not stir the
    // QML bindings.
    if (assignIfDifferent(m_balanceText, text))
        Q_EMIT balanceStringChanged(m_balanceText);
}

void DashboardPageController::setDashboardReportDay(int days)
{
    // The handler connected in onInit runs during this emit, so the balance already matches the
    // new period when the setter returns.
    if (m_period.setDays(days))
        Q_EMIT dashboardReportDayChanged(days);
}

void DashboardPageController::_handleCurrenciesChange()
{
    auto currency = dashboard_choice::pick(currencies());
    // With nothing to pick, the earlier currency and balance stay as they are.
    if (!currency)
        return;
    m_period.setCurrency(std::move(currency));
    getBalance();
    // Called directly because figuresChanged is not emitted here.
    computeCharts();
}

void DashboardPageController::_handleTransactionChange()
{
    getBalance();
    // Also reaches computeCharts through the connection in onInit, so calling that here would
    // build the charts twice.
    Q_EMIT figuresChanged();
}

void DashboardPageController::_handleReportDayChange()
{
    // The charts take no period, so only the balance needs renewing.
    getBalance();
}

void DashboardPageController::changeCurrency()
{
    // When no step was made, nothing is stored or signalled. The code after this dereferences the
    // currency, so it relies on a successful step leaving one set.
    if (!m_period.stepCurrency(currencies()))
        return;
    qCDebug(lcDashboard).noquote() << m_period.currency()->name.value_or(QString());
    dashboard_choice::storeCurrency(*m_period.currency());
    getBalance();
    computeCharts();
    notifyListeners();
}

void DashboardPageController::changeDashbordReportDay()
{
    // The step has to come before the store, which reads m_period.days(): from 30, nextDays()
    // gives 365, the balance is renewed through the signal, and 365 is saved. The other order
    // would save 30.
    setDashboardReportDay(m_period.nextDays());
    dashboard_choice::storeDays(m_period.days());
    notifyListeners();
}

void DashboardPageController::getBalance()
{
    if (!m_period.currency())
        setBalanceText(loadingText());
    else
        setBalanceText(balanceText(transactions(), *m_period.currency(), m_period.days(), QDateTime::currentDateTime()));
    // Listeners are told even if the text is unchanged, unlike balanceStringChanged.
    notifyListeners();
}

void DashboardPageController::openSettings()
{
    Router::instance().push(Routes::settings);
}

void DashboardPageController::openProjects()
{
    Router::instance().push(Routes::projectList);
}

void DashboardPageController::openClients()
{
    Router::instance().push(Routes::clientList);
}

void DashboardPageController::openTransactions()
{
    Router::instance().push(Routes::transactionList);
}

void DashboardPageController::addClient()
{
    Router::instance().push(Routes::createClient);
}

void DashboardPageController::addProject()
{
    Router::instance().push(Routes::createProject);
}

void DashboardPageController::addTransaction()
{
    if (requireClientAndProject(NeededFor::transaction))
        Router::instance().push(Routes::createTransaction);
}

void DashboardPageController::tracker()
{
    if (!requireClientAndProject(NeededFor::trackLog))
        return;
    auto *log = Get::find<LogPageController>();
    // With no log page controller, or when logStartTracking() is false, the project picker opens
    // first.
    Router::instance().push(log && log->logStartTracking() ? Routes::createLog
                                                           : Routes::createLogProjectList);
}

void DashboardPageController::openTransaction(qint64 transactionId)
{
    Router::instance().push(Routes::editTransaction,
                            {{QStringLiteral("transaction_id"), QString::number(transactionId)}});
}

void DashboardPageController::clearExampleMode()
{
    // m_exampleMode is left as onInit read it, so exampleMode changes only with a newly built
    // controller.
    if (auto *auth = Get::find<CoreAuthController>())
        auth->exampleModeToggle();
}

void DashboardPageController::computeCharts()
{
    const QString symbol = m_period.currency() ? m_period.currency()->symbols.value_or(QString()) : QString();
    // Without a log controller an empty list is passed, so the transaction charts are still built.
    m_charts = DashboardCharts::of(transactions(), m_logController ? m_logController->logs() : RecordList<LogObject>{},
                                   symbol, now(), shownLocale());
    // One signal serves all the chart properties, so it is sent only after m_charts has been
    // replaced as a whole.
    Q_EMIT chartsChanged();
}

void DashboardBinding::dependencies()
{
    // Only registers the type; the constructor's lookups run when the controller is first asked
    // for.
    Get::lazyPut<DashboardPageController>();
}

} // namespace brivane
