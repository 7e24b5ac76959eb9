/*
 * Supplies the transaction-specific parts of a generic record list controller: the roles QML
 * reads, the sort key, the example records, the JSON form of a record and the selections by
 * project and by client. Transactions link to clients only through projects, so the client
 * selection first collects project ids from the project controller and then filters the main list.
 * That selection lives in a second list model, which is emptied together with the main one.
 */
#include "data_controllers/transaction_controller.h"

#include "data_controllers/project_controller.h"
#include "model/json_reading.h"
#include "state/controller_registry.h"

#include <QSet>

#include <limits>

namespace brivane {

namespace {
// Roles are numbered by position from Qt::UserRole + 1, so transactionId gets that number and a
// role inserted in the middle shifts those after it. Both list models are built from this list and
// therefore number their roles alike.
std::vector<TransactionListModel::Role> transactionRoles()
{
    return {
        fieldRole("transactionId", &TransactionObject::id), fieldRole("name", &TransactionObject::name),
        fieldRole("price", &TransactionObject::price),
        {"priceText",
         [](const TransactionObject &t) {
             // Without a price, a currency or its symbols the role is null, so no partial price
             // text appears.
             return t.price && t.currency && t.currency->symbols ? QVariant(t.getPrice()) : QVariant();
         }},
        {"isIncome", [](const TransactionObject &t) { return QVariant(t.type != IncomeType::outcome); }},
        {"status",
         [](const TransactionObject &t) {
             return t.status ? QVariant(transactionStatusToJson(*t.status)) : QVariant();
         }},
        {"statusText", [](const TransactionObject &t) { return QVariant(translation(t.status)); }},
        fieldRole("date", &TransactionObject::date),
        {"dateText", [](const TransactionObject &t) { return t.date ? QVariant(t.getFormattedDate()) : QVariant(); }},
        fieldRole("projectId", &TransactionObject::projectId),
        {"currencySymbol",
         [](const TransactionObject &t) { return t.currency ? optionalToVariant(t.currency->symbols) : QVariant(); }},
    };
}

// Type and price are stored as given, so the caller has to pass a negative price with an outcome.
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

// The second model has this controller as its QObject parent, which deletes it.
TransactionController::TransactionController(QObject *parent)
    : RecordListController({.reloadForSameAccount = false, .loadAtStart = false, .loadNeedsUser = true},
                           transactionRoles(), parent)
    , m_projects(Get::find<ProjectController>())
    , m_clientTransactions(new TransactionListModel(transactionRoles(), this))
{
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
    // Moments in UTC or another zone are converted first, so that all keys are read from the same
    // clock.
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    constexpr qint64 msPerDay = 86400000;
    // For example, 1 January 1970 at 01:00 local time is Julian day 2440588 and gives 2440588 *
    // 86400000 + 3600000.
    return local.date().toJulianDay() * msPerDay + local.time().msecsSinceStartOfDay();
}

TransactionOrderKey TransactionController::orderKey(const RecordPtr<TransactionObject> &t) const
{
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    if (!t)
        return {none, none};
    // keyBefore() puts the greater pair first, so the smallest value sends a missing date last,
    // and a missing id last among equal dates. With equal date keys, id 7 comes before id 5.
    return {t->date ? wallClockKey(*t->date) : none, t->id.value_or(none)};
}

RecordList<TransactionObject> TransactionController::sampleRecords() const
{
    RecordList<TransactionObject> samples = sampleTransactions();
    if (m_projects && !m_projects->projects().empty()) {
        QSet<qint64> listed;
        for (const auto &project : m_projects->projects()) {
            if (project && project->id)
                listed.insert(*project->id);
        }
        // If only the project with kSampleId1 is listed, the first sample stays and the second
        // goes.
        std::erase_if(samples, [&](const RecordPtr<TransactionObject> &t) {
            return !t->projectId || !listed.contains(*t->projectId);
        });
    }
    return samples;
}

void TransactionController::emptyList()
{
    m_clientTransactions->reset({});
    RecordListController::emptyList();
}

QCoro::Task<void> TransactionController::setExampleTransactions()
{
    showSamples();
    co_return;
}

QJsonObject TransactionController::shownJson(const TransactionObject &t) const
{
    QJsonObject shown = RecordListController::shownJson(t);
    shown.remove(QStringLiteral("currency_id"));
    const double price = t.price.value_or(0.0);
    shown.insert(QStringLiteral("price"), QString::number(price, 'f', 2));
    // The direction follows the sign of the price, not the type field: -100 becomes "-100.00" and
    // "outcome", while a missing price counts as 0 and becomes "0.00" and "income".
    shown.insert(QStringLiteral("type"), price >= 0 ? QStringLiteral("income") : QStringLiteral("outcome"));
    if (t.currency)
        shown.insert(QStringLiteral("currency"), t.currency->toJson().toJsonObject());
    if (t.date)
        shown.insert(QStringLiteral("date"), toIso8601WithMillis(*t.date));
    return shown;
}

QCoro::Task<ApiResult<RecordPtr<TransactionObject>>>
TransactionController::createTransaction(RecordPtr<TransactionObject> transaction)
{
    co_return co_await createRecord(std::move(transaction));
}

RecordList<TransactionObject> TransactionController::getTransactionsByProject(const Project &project) const
{
    // Two empty optionals compare equal, so without the test of project.id a project lacking an id
    // would match every transaction that has no project.
    return select([&](const TransactionObject &t) { return project.id && t.projectId == project.id; });
}

// The result is a snapshot: call this again after transactions or projects change.
void TransactionController::getTransactionsByClient(qint64 clientId)
{
    QSet<qint64> projectIds;
    if (m_projects) {
        for (const auto &project : m_projects->projects()) {
            if (project && project->id && project->clientId == clientId)
                projectIds.insert(*project->id);
        }
    }
    // With no matching project the model is still reset, which clears the rows of the client
    // selected before.
    m_clientTransactions->reset(projectIds.isEmpty() ? RecordList<TransactionObject>() : select([&](const TransactionObject &t) {
        return t.projectId && projectIds.contains(*t.projectId);
    }));
}

} // namespace brivane
