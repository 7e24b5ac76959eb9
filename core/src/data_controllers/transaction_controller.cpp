#include "data_controllers/transaction_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "state/controller_registry.h"

#include <QPointer>
#include <QSet>

#include <limits>

namespace brivane {

namespace {
std::vector<TransactionListModel::Role> transactionRoles()
{
    return {
        {"transactionId", [](const TransactionObject &t) { return optionalToVariant(t.id); }},
        {"name", [](const TransactionObject &t) { return optionalToVariant(t.name); }},
        {"price", [](const TransactionObject &t) { return optionalToVariant(t.price); }},
        {"priceText",
         [](const TransactionObject &t) {
             return t.price && t.currency && t.currency->symbols ? QVariant(t.getPrice()) : QVariant();
         }},
        {"isIncome", [](const TransactionObject &t) { return QVariant(t.type != IncomeType::outcome); }},
        {"status",
         [](const TransactionObject &t) {
             return t.status ? QVariant(transactionStatusToJson(*t.status)) : QVariant();
         }},
        {"statusText", [](const TransactionObject &t) { return QVariant(translation(t.status)); }},
        {"date", [](const TransactionObject &t) { return optionalToVariant(t.date); }},
        {"dateText", [](const TransactionObject &t) { return t.date ? QVariant(t.getFormattedDate()) : QVariant(); }},
        {"projectId", [](const TransactionObject &t) { return optionalToVariant(t.projectId); }},
        {"currencySymbol",
         [](const TransactionObject &t) { return t.currency ? optionalToVariant(t.currency->symbols) : QVariant(); }},
    };
}

RecordPtr<TransactionObject> sampleTransaction(qint64 id, const QString &name, IncomeType type, double price,
                                               TransactionStatus status)
{
    Currency dollar;
    dollar.id = 1;
    dollar.code = QStringLiteral("USD");
    dollar.name = QStringLiteral("Dollar");
    dollar.symbols = QStringLiteral("$");
    auto transaction = std::make_shared<TransactionObject>();
    transaction->id = id;
    transaction->name = name;
    transaction->type = type;
    transaction->price = price;
    transaction->status = status;
    transaction->currency = dollar;
    transaction->projectId = id; // the sample projects carry the same ids
    transaction->date = QDateTime::currentDateTime();
    return transaction;
}
} // namespace

TransactionController::TransactionController(Services &services, QObject *parent)
    : Controller(parent)
    , m_services(services)
    , m_auth(Get::find<CoreAuthController>())
    , m_projects(Get::find<ProjectController>())
    , m_transactions(new TransactionListModel(transactionRoles(), this))
    , m_clientTransactions(new TransactionListModel(transactionRoles(), this))
{
}

void TransactionController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
}

bool TransactionController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
}

RecordPtr<TransactionObject> TransactionController::findTransaction(qint64 id) const
{
    for (const auto &transaction : transactions()) {
        if (transaction && transaction->id == id)
            return transaction;
    }
    return nullptr;
}

RecordList<TransactionObject> TransactionController::sampleTransactions()
{
    return {
        sampleTransaction(kSampleId1, QStringLiteral("First Payment"), IncomeType::income, 3800.0,
                          TransactionStatus::paid),
        sampleTransaction(kSampleId2, QStringLiteral("Software Outcome"), IncomeType::outcome, -100.0,
                          TransactionStatus::pending),
    };
}

qint64 TransactionController::wallClockKey(const QDateTime &moment)
{
    if (!moment.isValid())
        return std::numeric_limits<qint64>::min();
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    constexpr qint64 msPerDay = 86400000;
    return local.date().toJulianDay() * msPerDay + local.time().msecsSinceStartOfDay();
}

void TransactionController::sortTransactions()
{
    // The key is taken once per entry, and from the wall clock: comparing
    // QDateTime objects converts both to instants on every comparison, which
    // dominated at 100,000 entries.
    m_transactions->sortByKey(
        [](const RecordPtr<TransactionObject> &t) {
            return t && t->date ? wallClockKey(*t->date) : std::numeric_limits<qint64>::min();
        },
        std::greater<>());
}

QCoro::Task<void> TransactionController::setTransactions()
{
    if (!m_auth || !m_auth->getUser())
        co_return;
    QPointer self(this);
    RecordList<TransactionObject> answer = co_await m_services.getTransactions();
    if (!self)
        co_return;
    m_transactions->reset(std::move(answer));
    sortTransactions();
    notifyListeners();
}

QCoro::Task<void> TransactionController::setExampleTransactions()
{
    RecordList<TransactionObject> samples = sampleTransactions();
    if (m_projects && !m_projects->projects().empty()) {
        QSet<qint64> listed;
        for (const auto &project : m_projects->projects()) {
            if (project && project->id)
                listed.insert(*project->id);
        }
        std::erase_if(samples, [&](const RecordPtr<TransactionObject> &t) {
            return !t->projectId || !listed.contains(*t->projectId);
        });
    }
    m_transactions->reset(std::move(samples));
    sortTransactions();
    notifyListeners();
    co_return;
}

void TransactionController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    if (user && m_transactions->empty())
        setTransactions(); // not awaited
}

void TransactionController::_handleExampleModeChanges(bool flag)
{
    if (flag && m_transactions->empty())
        setExampleTransactions(); // completes at once
    else
        m_transactions->reset({});
}

void TransactionController::removeById(std::optional<qint64> id)
{
    m_transactions->removeIf([&](const RecordPtr<TransactionObject> &t) { return t && t->id == id; });
}

QCoro::Task<void> TransactionController::createTransaction(RecordPtr<TransactionObject> transaction)
{
    if (!transaction)
        co_return;
    if (exampleMode()) {
        transaction->id = randomExampleId();
        m_transactions->append(transaction);
        sortTransactions();
        co_return;
    }
    QPointer self(this);
    RecordPtr<TransactionObject> stored = co_await m_services.createTransaction(*transaction);
    if (!self || !stored)
        co_return;
    m_transactions->append(stored);
    sortTransactions();
}

QCoro::Task<void> TransactionController::updateClient(RecordPtr<TransactionObject> transaction)
{
    if (!transaction)
        co_return;
    if (exampleMode()) {
        removeById(transaction->id);
        m_transactions->append(transaction);
        sortTransactions();
        notifyListeners();
        co_return;
    }
    QPointer self(this);
    RecordPtr<TransactionObject> stored = co_await m_services.updateTransaction(*transaction);
    if (!self)
        co_return;
    if (!stored) {
        // The form wrote into the listed entry before the request: its row
        // shows those values until the next load.
        m_transactions->refresh(transaction.get());
        co_return;
    }
    removeById(stored->id);
    m_transactions->append(stored);
    sortTransactions();
    notifyListeners();
}

QCoro::Task<void> TransactionController::deleteTransaction(RecordPtr<TransactionObject> transaction)
{
    if (!transaction)
        co_return;
    if (exampleMode()) {
        removeById(transaction->id);
        co_return;
    }
    QPointer self(this);
    const bool deleted = co_await m_services.deleteTransaction(*transaction);
    if (!self || !deleted)
        co_return;
    removeById(transaction->id);
    notifyListeners();
}

RecordList<TransactionObject> TransactionController::getTransactionsByProject(const Project &project) const
{
    RecordList<TransactionObject> out;
    for (const auto &transaction : transactions()) {
        if (transaction && project.id && transaction->projectId == project.id)
            out.push_back(transaction);
    }
    return out;
}

void TransactionController::getTransactionsByClient(qint64 clientId)
{
    QSet<qint64> projectIds;
    if (m_projects) {
        for (const auto &project : m_projects->projects()) {
            if (project && project->id && project->clientId == clientId)
                projectIds.insert(*project->id);
        }
    }
    RecordList<TransactionObject> selected;
    if (!projectIds.isEmpty()) {
        for (const auto &transaction : transactions()) {
            if (transaction && transaction->projectId && projectIds.contains(*transaction->projectId))
                selected.push_back(transaction);
        }
    }
    m_clientTransactions->reset(std::move(selected));
}

void TransactionController::deleteTransaction(qint64 id)
{
    if (RecordPtr<TransactionObject> entry = findTransaction(id))
        deleteTransaction(entry); // not awaited
}

} // namespace brivane
