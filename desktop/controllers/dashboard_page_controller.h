#pragma once

#include "app_export.h"
#include "controllers/parts/dashboard_charts.h"
#include "controllers/parts/dashboard_figures.h"
#include "controllers/parts/dashboard_period.h"
#include "data_controllers/record_list_model.h"
#include "model/currency.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace brivane {

class ClientController;
class CurrencyController;
class LogController;
class ProjectController;
class TransactionController;

// The dashboard's figures: the balance of paid transactions in one currency
// over a chosen period, the minutes of all work logs and the counts of
// active projects, clients and transactions.
class BRIVANE_APP_EXPORT DashboardPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by DashboardBinding")
    Q_PROPERTY(QString balanceString READ balanceString NOTIFY balanceStringChanged)
    Q_PROPERTY(int dashboardReportDay READ dashboardReportDay NOTIFY dashboardReportDayChanged)
    Q_PROPERTY(QString totalLogs READ totalLogs NOTIFY figuresChanged)
    Q_PROPERTY(int activeProjectCount READ activeProjectCount NOTIFY figuresChanged)
    Q_PROPERTY(int clientCount READ clientCount NOTIFY figuresChanged)
    Q_PROPERTY(int transactionCount READ transactionCount NOTIFY figuresChanged)
    // The minutes logged in the last seven days, for the card of that name.
    Q_PROPERTY(QString lastSevenDaysLogs READ lastSevenDaysLogs NOTIFY figuresChanged)
    // The translation key of the period label: "allTimes" or "lastNDays"
    // (with dashboardReportDay as its value).
    Q_PROPERTY(QString periodKey READ periodKey NOTIFY dashboardReportDayChanged)
    // Whether the example-mode banner belongs on the dashboard being built.
    Q_PROPERTY(bool exampleMode READ exampleMode CONSTANT)
    // Paid income and outcome of the chosen currency per month, the last
    // twelve months, oldest first: {label, income, outcome}.
    Q_PROPERTY(QVariantList monthlyFlow READ monthlyFlow NOTIFY chartsChanged)
    Q_PROPERTY(double monthlyFlowMax READ monthlyFlowMax NOTIFY chartsChanged)
    // Hours logged per week, the last twelve weeks, oldest first: {label, hours}.
    Q_PROPERTY(QVariantList weeklyHours READ weeklyHours NOTIFY chartsChanged)
    Q_PROPERTY(double weeklyHoursMax READ weeklyHoursMax NOTIFY chartsChanged)
    // Pending incomes per currency: {symbol, total, count, oldestDays,
    // transactionId (the oldest)}; the largest sums first.
    Q_PROPERTY(QVariantList owed READ owed NOTIFY chartsChanged)

public:
    DashboardPageController();

    void onInit() override;

    [[nodiscard]] QString balanceString() const { return m_balanceText; }
    [[nodiscard]] int dashboardReportDay() const { return m_period.days(); }
    [[nodiscard]] std::optional<Currency> balanceCurrency() const { return m_period.currency(); }
    [[nodiscard]] static const std::vector<int> &reportDays() { return DashboardPeriod::reportDays(); }
    // The minutes of all work logs, whatever their date.
    [[nodiscard]] QString totalLogs() const;
    [[nodiscard]] QString lastSevenDaysLogs() const;
    [[nodiscard]] QString periodKey() const { return m_period.periodKey(); }
    [[nodiscard]] bool exampleMode() const { return m_exampleMode; }
    [[nodiscard]] QVariantList monthlyFlow() const { return m_charts.monthlyFlow; }
    [[nodiscard]] double monthlyFlowMax() const { return m_charts.monthlyFlowMax; }
    [[nodiscard]] QVariantList weeklyHours() const { return m_charts.weeklyHours; }
    [[nodiscard]] double weeklyHoursMax() const { return m_charts.weeklyHoursMax; }
    [[nodiscard]] QVariantList owed() const { return m_charts.owed; }
    [[nodiscard]] RecordList<Project> activeprojects() const;
    [[nodiscard]] int activeProjectCount() const;
    [[nodiscard]] int clientCount() const;
    [[nodiscard]] int transactionCount() const;
    [[nodiscard]] const RecordList<Currency> &currencies() const;
    [[nodiscard]] const RecordList<TransactionObject> &transactions() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] const RecordList<Client> &clients() const;

    // Steps the balance to the next currency of the list (the first after
    // the last, or when the current one is not listed).
    Q_INVOKABLE void changeCurrency();
    // Steps the period: 30, 365, 0 (all times), 7, 30, ...
    Q_INVOKABLE void changeDashbordReportDay();
    Q_INVOKABLE void getBalance();

    // Navigation of the dashboard's cards and buttons.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openProjects();
    Q_INVOKABLE void openClients();
    Q_INVOKABLE void openTransactions();
    Q_INVOKABLE void addClient();
    Q_INVOKABLE void addProject();
    // Needs a client and a project (else the matching dialog), then opens
    // the create form.
    Q_INVOKABLE void addTransaction();
    // Needs a client and a project, then opens the open track or, without
    // one, the project picker.
    Q_INVOKABLE void tracker();
    // The owed list's entries open their transaction.
    Q_INVOKABLE void openTransaction(qint64 transactionId);
    // The example-mode banner's button.
    Q_INVOKABLE void clearExampleMode();

    // The figures behind the balance and the charts (see dashboard_figures).
    using MonthFlow = dashboard_figures::MonthFlow;
    using Owed = dashboard_figures::Owed;
    [[nodiscard]] static std::vector<MonthFlow> monthlyFlowOf(const RecordList<TransactionObject> &transactions,
                                                              const QString &symbol, const QDateTime &now)
    {
        return dashboard_figures::monthlyFlowOf(transactions, symbol, now);
    }
    [[nodiscard]] static std::vector<double> weeklyHoursOf(const RecordList<LogObject> &logs, const QDateTime &now)
    {
        return dashboard_figures::weeklyHoursOf(logs, now);
    }
    [[nodiscard]] static std::vector<Owed> owedOf(const RecordList<TransactionObject> &transactions,
                                                  const QDateTime &now)
    {
        return dashboard_figures::owedOf(transactions, now);
    }
    [[nodiscard]] static qint64 secondsSince(const RecordList<LogObject> &logs, const QDateTime &now, int days)
    {
        return dashboard_figures::secondsSince(logs, now, days);
    }
    [[nodiscard]] static QString balanceText(const RecordList<TransactionObject> &transactions,
                                             const Currency &currency, int reportDay, const QDateTime &now)
    {
        return dashboard_figures::balanceText(transactions, currency, reportDay, now);
    }

Q_SIGNALS:
    void balanceStringChanged(const QString &balance);
    void dashboardReportDayChanged(int days);
    void figuresChanged();
    void chartsChanged();

private:
    void _handleCurrenciesChange();
    void _handleTransactionChange();
    void _handleReportDayChange();
    void setBalanceText(const QString &text);
    void setDashboardReportDay(int days);
    void computeCharts();
    [[nodiscard]] QDateTime now() const;

    ProjectController *m_projectController = nullptr;
    ClientController *m_clientController = nullptr;
    TransactionController *m_transactionController = nullptr;
    CurrencyController *m_currencyController = nullptr;
    LogController *m_logController = nullptr;
    DashboardPeriod m_period;
    QString m_balanceText;
    bool m_exampleMode = false;
    DashboardCharts m_charts;
};

// Why a quick action cannot go on yet.
enum class NeededFor { transaction, trackLog };
// The client and project test of the buttons that need both: with no client
// the client-needed dialog, with clients but no project the project-needed
// dialog (each body worded for `purpose`); true when both are there.
[[nodiscard]] BRIVANE_APP_EXPORT bool requireClientAndProject(NeededFor purpose);

// DashboardPageController, built when the dashboard first asks for it and
// removed with its route.
class BRIVANE_APP_EXPORT DashboardBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
