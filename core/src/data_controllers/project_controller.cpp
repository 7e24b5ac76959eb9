/*
 * Gives the generic record list its project part: the roles for the views, two sample projects and
 * the JSON form with amounts as text. Removing a project also affects the transaction list, so two
 * hooks refresh that list, one with samples in example mode and one through setTransactions after
 * a removal on the service. The transaction controller is looked up in the registry at each
 * removal, and the refresh is skipped when none is found.
 */
#include "data_controllers/project_controller.h"

#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

namespace brivane {

namespace {
std::vector<ProjectListModel::Role> projectRoles()
{
    // A project without a status counts as active here, as it does in orderKey, so the flag and
    // the list order agree.
    return {
        fieldRole("projectId", &Project::id), fieldRole("name", &Project::name),
        fieldRole("clientId", &Project::clientId), fieldRole("clientName", &Project::clientName),
        fieldRole("startDate", &Project::startDate), fieldRole("endDate", &Project::endDate),
        fieldRole("privateNote", &Project::privateNote), fieldRole("hourlyRate", &Project::hourlyRate),
        fieldRole("totalBudget", &Project::totalBudget), fieldRole("currencySymbol", &Project::currencySymbol),
        {"rateOrBudget", [](const Project &p) { return QVariant(p.getRateOrBudget()); }},
        {"active", [](const Project &p) { return QVariant(p.status != ProjectStatus::passive); }},
    };
}

RecordPtr<Project> sampleProject(qint64 id, int number, const QString &clientName, std::optional<double> rate,
                                 std::optional<double> budget, const QString &symbol, QDate start)
{
    auto project = std::make_shared<Project>();
    project->id = id;
    project->name = QStringLiteral("Sample Project %1").arg(number);
    project->clientId = id; // the sample clients carry the same ids
    project->clientName = clientName;
    project->hourlyRate = rate;
    project->totalBudget = budget;
    project->currencySymbol = symbol;
    project->startDate = start.startOfDay(); // a local calendar date
    project->privateNote = QStringLiteral("Sample project %1 notes").arg(number);
    project->status = ProjectStatus::active;
    return project;
}
} // namespace

ProjectController::ProjectController(QObject *parent)
    : RecordListController({.reloadForSameAccount = true, .loadAtStart = true, .loadNeedsUser = true},
                           projectRoles(), parent)
{
}

RecordList<Project> ProjectController::sampleProjects()
{
    // One sample has only a rate and the other only a budget. The ids are the ones sampleLogs
    // uses, which is what ties the sample logs to these projects.
    return {
        sampleProject(kSampleId1, 1, QStringLiteral("Sample User 1"), 30.0, std::nullopt, QStringLiteral("₺"),
                      QDate(2022, 12, 8)),
        sampleProject(kSampleId2, 2, QStringLiteral("Sample User 2"), std::nullopt, 3000.0, QStringLiteral("€"),
                      QDate(2022, 3, 5)),
    };
}

QJsonObject ProjectController::shownJson(const Project &p) const
{
    QJsonObject shown = RecordListController::shownJson(p);
    for (const QLatin1String amount : {QLatin1String("hourly_rate"), QLatin1String("total_budget")}) {
        const QJsonValue value = shown.value(amount);
        // Only numbers are rewritten: 30 becomes "30.00". A missing, null or already textual
        // amount fails the test, so no key is added for it.
        if (value.isDouble())
            shown.insert(amount, QString::number(value.toDouble(), 'f', 2));
    }
    return shown;
}

QCoro::Task<ApiResult<RecordPtr<Project>>> ProjectController::createProject(RecordPtr<Project> project)
{
    co_return co_await createRecord(std::move(project));
}

QCoro::Task<void> ProjectController::afterExampleRemoval()
{
    // The sample transactions come back, those of the remaining projects.
    if (auto *transactions = Get::find<TransactionController>())
        co_await transactions->setExampleTransactions();
}

QCoro::Task<void> ProjectController::afterServiceRemoval()
{
    // This object may be gone by the time the load completes, so anything added after the co_await
    // has to check for that first.
    if (auto *transactions = Get::find<TransactionController>())
        co_await transactions->setTransactions();
}

} // namespace brivane
