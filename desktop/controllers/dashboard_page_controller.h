#pragma once

#include "app_export.h"
#include "data_controllers/record_list_model.h"
#include "model/currency.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QString>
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

public:
    DashboardPageController();

    void onInit() override;

    [[nodiscard]] QString balanceString() const { return m_balanceText; }
    [[nodiscard]] int dashboardReportDay() const { return m_dashboardReportDay; }
    [[nodiscard]] std::optional<Currency> balanceCurrency() const { return m_balanceCurrency; }
    [[nodiscard]] static const std::vector<int> &reportDays();
    [[nodiscard]] QString totalLogs() const;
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

    // The balance of paid transactions in `currency` dated strictly later
    // than `now` minus `reportDay` days (0: all times), as shown.
    [[nodiscard]] static QString balanceText(const RecordList<TransactionObject> &transactions,
                                             const Currency &currency, int reportDay, const QDateTime &now);

Q_SIGNALS:
    void balanceStringChanged(const QString &balance);
    void dashboardReportDayChanged(int days);
    void figuresChanged();

private:
    void _handleCurrenciesChange();
    void _handleTransactionChange();
    void _handleReportDayChange();
    void setBalanceText(const QString &text);
    void setDashboardReportDay(int days);

    ProjectController *m_projectController = nullptr;
    ClientController *m_clientController = nullptr;
    TransactionController *m_transactionController = nullptr;
    CurrencyController *m_currencyController = nullptr;
    LogController *m_logController = nullptr;
    std::optional<Currency> m_balanceCurrency;
    QString m_balanceText;
    int m_dashboardReportDay = 30;
};

// DashboardPageController, built when the dashboard first asks for it and
// removed with its route.
class BRIVANE_APP_EXPORT DashboardBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
