#include "controllers/dashboard_page_controller.h"

#include "controllers/transaction_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {
const RecordList<Currency> kNoCurrencies;
const RecordList<TransactionObject> kNoTransactions;
const RecordList<Project> kNoProjects;
const RecordList<Client> kNoClients;

constexpr qint64 kAllTimesDays = 99999999;
constexpr qint64 kMsPerDay = 86400000;

QString loadingText()
{
    return allTranslations().text(QStringLiteral("loading")) + QStringLiteral("...");
}
} // namespace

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
    if (m_currencyController) {
        connect(m_currencyController, &CurrencyController::currenciesChanged, this,
                [this] { _handleCurrenciesChange(); });
    }
    if (m_transactionController) {
        connect(m_transactionController->transactionsModel(), &RecordListModelBase::changed, this,
                [this] { _handleTransactionChange(); });
    }
    connect(this, &DashboardPageController::dashboardReportDayChanged, this, [this] { _handleReportDayChange(); });
    // The counts and minutes follow their lists.
    if (m_projectController)
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    if (m_clientController)
        connect(m_clientController->clientsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    if (m_logController)
        connect(m_logController, &Controller::updated, this, &DashboardPageController::figuresChanged);
    if (!currencies().empty() && currencies().front())
        m_balanceCurrency = *currencies().front();
    getBalance();
}

const std::vector<int> &DashboardPageController::reportDays()
{
    static const std::vector<int> days{0, 7, 30, 365};
    return days;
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
    if (assignIfDifferent(m_balanceText, text))
        Q_EMIT balanceStringChanged(m_balanceText);
}

void DashboardPageController::setDashboardReportDay(int days)
{
    if (assignIfDifferent(m_dashboardReportDay, days))
        Q_EMIT dashboardReportDayChanged(m_dashboardReportDay);
}

void DashboardPageController::_handleCurrenciesChange()
{
    if (currencies().empty() || !currencies().front())
        return;
    m_balanceCurrency = *currencies().front();
    getBalance();
}

void DashboardPageController::_handleTransactionChange()
{
    getBalance();
    Q_EMIT figuresChanged();
}

void DashboardPageController::_handleReportDayChange()
{
    getBalance();
}

void DashboardPageController::changeCurrency()
{
    const auto &list = currencies();
    if (list.empty())
        return;
    std::size_t next = 0;
    if (m_balanceCurrency) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] && list[i]->id == m_balanceCurrency->id) {
                next = i + 1 < list.size() ? i + 1 : 0;
                break;
            }
        }
    }
    if (!list[next])
        return;
    m_balanceCurrency = *list[next];
    qDebug().noquote() << m_balanceCurrency->name.value_or(QString());
    getBalance();
    notifyListeners();
}

void DashboardPageController::changeDashbordReportDay()
{
    const auto &days = reportDays();
    const auto at = std::find(days.begin(), days.end(), m_dashboardReportDay);
    const int next = (at == days.end() || at + 1 == days.end()) ? days.front() : *(at + 1);
    setDashboardReportDay(next);
    notifyListeners();
}

void DashboardPageController::getBalance()
{
    if (!m_balanceCurrency)
        setBalanceText(loadingText());
    else
        setBalanceText(balanceText(transactions(), *m_balanceCurrency, m_dashboardReportDay,
                                   QDateTime::currentDateTime()));
    notifyListeners();
}

QString DashboardPageController::balanceText(const RecordList<TransactionObject> &transactions,
                                             const Currency &currency, int reportDay, const QDateTime &now)
{
    const qint64 days = reportDay == 0 ? kAllTimesDays : reportDay;
    const qint64 after = now.toMSecsSinceEpoch() - days * kMsPerDay;
    // Most dates are far from the start of the period: their wall clock
    // decides at once. Only those within two days of it are converted to an
    // instant (a time-zone lookup) for the exact test.
    const qint64 afterWallClock = TransactionController::wallClockKey(now) - days * kMsPerDay;
    constexpr qint64 margin = 2 * kMsPerDay;
    const std::optional<QString> &symbol = currency.symbols;
    double sum = 0.0;
    for (const auto &t : transactions) {
        // Entries without a currency, a date or a price cannot be tested.
        if (!t || t->status != TransactionStatus::paid || !t->price || !t->date || !t->currency)
            continue;
        if (!symbol || t->currency->symbols != symbol)
            continue; // matched by symbol: two currencies with one symbol count together
        if (!t->date->isValid())
            continue;
        const qint64 wallClock = TransactionController::wallClockKey(*t->date);
        if (wallClock < afterWallClock - margin)
            continue;
        if (wallClock <= afterWallClock + margin) {
            if (!(t->date->toMSecsSinceEpoch() > after))
                continue;
        }
        sum += *t->price;
    }
    const QString shown = symbol.value_or(QString());
    if (sum < 0)
        return QStringLiteral("- ") + shown + decimalText(std::abs(sum));
    return shown + decimalText(sum);
}

void DashboardBinding::dependencies()
{
    Get::lazyPut<DashboardPageController>();
}

} // namespace brivane
