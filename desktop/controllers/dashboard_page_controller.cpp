#include "controllers/dashboard_page_controller.h"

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
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <cmath>
#include <map>

Q_LOGGING_CATEGORY(lcDashboard, "brivane.dashboard")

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

QString tr(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

QLocale shownLocale()
{
    return allTranslations().locale().value_or(QLocale(QLocale::English));
}
} // namespace

bool requireClientAndProject(NeededFor purpose)
{
    auto *clients = Get::find<ClientController>();
    auto *projects = Get::find<ProjectController>();
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    if (!clients || clients->clients().empty()) {
        options.confirmButtonText = tr("createClient");
        options.toRouteOnConfirm = QStringLiteral("/create_client");
        showMessageDialog(tr(purpose == NeededFor::transaction ? "clientNeededBodyTransaction"
                                                               : "clientNeededBodyTrackLog"),
                          tr("clientNeededTitle"), options);
        return false;
    }
    if (!projects || projects->projects().empty()) {
        options.confirmButtonText = tr("createProject");
        options.toRouteOnConfirm = QStringLiteral("/create_project");
        showMessageDialog(tr(purpose == NeededFor::transaction ? "projectNeededBody" : "projectNeededBodyTrackLog"),
                          tr("projectNeededTitle"), options);
        return false;
    }
    return true;
}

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
    if (auto *auth = Get::find<CoreAuthController>())
        m_exampleMode = auth->getExampleMode();
    // The charts and the owed list follow the lists and the chosen currency.
    connect(this, &DashboardPageController::figuresChanged, this, &DashboardPageController::computeCharts);
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &DashboardPageController::computeCharts);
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
    if (m_logController) {
        connect(m_logController, &Controller::updated, this, &DashboardPageController::figuresChanged);
        connect(m_logController->logsModel(), &RecordListModelBase::changed, this,
                &DashboardPageController::figuresChanged);
    }
    if (!currencies().empty() && currencies().front())
        m_balanceCurrency = *currencies().front();
    getBalance();
    computeCharts();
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

QString DashboardPageController::lastSevenDaysLogs() const
{
    if (!m_logController)
        return LogController::twoDigits(0);
    return LogController::getFormattedDuration(std::chrono::seconds(secondsSince(m_logController->logs(), now(), 7)));
}

qint64 DashboardPageController::secondsSince(const RecordList<LogObject> &logs, const QDateTime &now, int days)
{
    // Wall-clock times (see TransactionController::wallClockKey): turning
    // every log's local time into an instant asks the time-zone rules each
    // time, which dominated this pass at 10,000 logs.
    const qint64 after = TransactionController::wallClockKey(now) - qint64(days) * kMsPerDay;
    qint64 seconds = 0;
    for (const auto &log : logs) {
        if (log && log->date && log->date->isValid() && TransactionController::wallClockKey(*log->date) > after)
            seconds += log->second.value_or(0);
    }
    return seconds;
}

QString DashboardPageController::periodKey() const
{
    return m_dashboardReportDay == 0 ? QStringLiteral("allTimes") : QStringLiteral("lastNDays");
}

bool DashboardPageController::chartsAvailable()
{
    return QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication");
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
    computeCharts();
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
    qCDebug(lcDashboard).noquote() << m_balanceCurrency->name.value_or(QString());
    getBalance();
    computeCharts();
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

void DashboardPageController::openSettings()
{
    Router::instance().push(QStringLiteral("/settings"));
}

void DashboardPageController::openProjects()
{
    Router::instance().push(QStringLiteral("/project_list"));
}

void DashboardPageController::openClients()
{
    Router::instance().push(QStringLiteral("/client_list"));
}

void DashboardPageController::openTransactions()
{
    Router::instance().push(QStringLiteral("/transaction_list"));
}

void DashboardPageController::addClient()
{
    Router::instance().push(QStringLiteral("/create_client"));
}

void DashboardPageController::addProject()
{
    Router::instance().push(QStringLiteral("/create_project"));
}

void DashboardPageController::addTransaction()
{
    if (requireClientAndProject(NeededFor::transaction))
        Router::instance().push(QStringLiteral("/create_transaction"));
}

void DashboardPageController::tracker()
{
    if (!requireClientAndProject(NeededFor::trackLog))
        return;
    auto *log = Get::find<LogPageController>();
    Router::instance().push(log && log->logStartTracking() ? QStringLiteral("/create_log")
                                                           : QStringLiteral("/create_log_project_list"));
}

void DashboardPageController::openTransaction(qint64 transactionId)
{
    Router::instance().push(QStringLiteral("/edit_transaction"),
                            {{QStringLiteral("transaction_id"), QString::number(transactionId)}});
}

void DashboardPageController::clearExampleMode()
{
    if (auto *auth = Get::find<CoreAuthController>())
        auth->exampleModeToggle();
}

std::vector<DashboardPageController::MonthFlow>
DashboardPageController::monthlyFlowOf(const RecordList<TransactionObject> &transactions, const QString &symbol,
                                       const QDateTime &now)
{
    std::vector<MonthFlow> months(12);
    const QDate current(now.date().year(), now.date().month(), 1);
    for (int i = 0; i < 12; ++i)
        months[static_cast<std::size_t>(i)].month = current.addMonths(i - 11);
    const int firstIndex = months.front().month.year() * 12 + months.front().month.month();
    const qint64 nowKey = TransactionController::wallClockKey(now);
    for (const auto &t : transactions) {
        if (!t || t->status != TransactionStatus::paid || !t->price || !t->date || !t->date->isValid()
            || !t->currency || t->currency->symbols != symbol)
            continue;
        const QDate day = t->date->date();
        const int slot = day.year() * 12 + day.month() - firstIndex;
        if (slot < 0 || slot >= 12 || TransactionController::wallClockKey(*t->date) > nowKey)
            continue;
        auto &month = months[static_cast<std::size_t>(slot)];
        if (*t->price >= 0)
            month.income += *t->price;
        else
            month.outcome -= *t->price;
    }
    return months;
}

std::vector<double> DashboardPageController::weeklyHoursOf(const RecordList<LogObject> &logs, const QDateTime &now)
{
    std::vector<double> weeks(12, 0.0);
    // Wall-clock times, as in secondsSince.
    const qint64 end = TransactionController::wallClockKey(now);
    constexpr qint64 week = 7 * kMsPerDay;
    for (const auto &log : logs) {
        if (!log || !log->date || !log->date->isValid())
            continue;
        const qint64 at = TransactionController::wallClockKey(*log->date);
        if (at > end || at <= end - 12 * week)
            continue;
        // Span 11 ends at now; a log exactly a week back belongs to the older span.
        const qint64 back = (end - at) / week;
        weeks[static_cast<std::size_t>(11 - back)] += double(log->second.value_or(0)) / 3600.0;
    }
    return weeks;
}

std::vector<DashboardPageController::Owed>
DashboardPageController::owedOf(const RecordList<TransactionObject> &transactions, const QDateTime &now)
{
    constexpr qint64 kUndated = std::numeric_limits<qint64>::min();
    std::map<QString, Owed> bySymbol;
    std::map<QString, qint64> oldest; // wall-clock keys; the smallest key means undated
    for (const auto &t : transactions) {
        if (!t || t->status != TransactionStatus::pending || t->type == IncomeType::outcome || !t->price
            || !t->currency || !t->currency->symbols || !t->id)
            continue;
        const QString symbol = *t->currency->symbols;
        Owed &entry = bySymbol[symbol];
        entry.symbol = symbol;
        entry.total += *t->price;
        ++entry.count;
        // The oldest dated entry; an undated one only until a dated one comes.
        const bool dated = t->date && t->date->isValid();
        const qint64 key = dated ? TransactionController::wallClockKey(*t->date) : kUndated;
        auto [first, fresh] = oldest.try_emplace(symbol, kUndated);
        const bool older = dated && (first->second == kUndated || key < first->second);
        if (fresh || older) {
            first->second = key;
            entry.transactionId = *t->id;
            entry.oldestDays = dated ? std::max<qint64>(0, t->date->daysTo(now)) : 0;
        }
    }
    std::vector<Owed> out;
    for (auto &[symbol, entry] : bySymbol)
        out.push_back(entry);
    std::stable_sort(out.begin(), out.end(), [](const Owed &a, const Owed &b) { return a.total > b.total; });
    return out;
}

void DashboardPageController::computeCharts()
{
    const QDateTime at = now();
    const QLocale locale = shownLocale();
    const QString symbol = m_balanceCurrency ? m_balanceCurrency->symbols.value_or(QString()) : QString();
    QVariantList months;
    double monthMax = 0;
    for (const MonthFlow &month : monthlyFlowOf(transactions(), symbol, at)) {
        months.append(QVariantMap{
            {QStringLiteral("label"), locale.monthName(month.month.month(), QLocale::ShortFormat)},
            {QStringLiteral("income"), month.income},
            {QStringLiteral("outcome"), month.outcome},
        });
        monthMax = std::max({monthMax, month.income, month.outcome});
    }
    QVariantList weeks;
    double weekMax = 0;
    const std::vector<double> hours =
        weeklyHoursOf(m_logController ? m_logController->logs() : RecordList<LogObject>{}, at);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const QDate start = at.date().addDays(-7 * qint64(12 - i) + 1);
        weeks.append(QVariantMap{
            {QStringLiteral("label"), locale.toString(start, QStringLiteral("dd.MM"))},
            {QStringLiteral("hours"), std::round(hours[i] * 10) / 10},
        });
        weekMax = std::max(weekMax, hours[i]);
    }
    QVariantList owedList;
    for (const Owed &entry : owedOf(transactions(), at)) {
        owedList.append(QVariantMap{
            {QStringLiteral("symbol"), entry.symbol},
            {QStringLiteral("total"), entry.symbol + decimalText(entry.total)},
            {QStringLiteral("count"), entry.count},
            {QStringLiteral("oldestDays"), entry.oldestDays},
            {QStringLiteral("transactionId"), entry.transactionId},
        });
    }
    m_monthlyFlow = months;
    m_monthlyFlowMax = monthMax;
    m_weeklyHours = weeks;
    m_weeklyHoursMax = weekMax;
    m_owed = owedList;
    Q_EMIT chartsChanged();
}

void DashboardBinding::dependencies()
{
    Get::lazyPut<DashboardPageController>();
}

} // namespace brivane
