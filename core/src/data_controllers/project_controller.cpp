#include "data_controllers/project_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

#include <QPointer>

namespace brivane {

namespace {
std::vector<ProjectListModel::Role> projectRoles()
{
    return {
        {"projectId", [](const Project &p) { return optionalToVariant(p.id); }},
        {"name", [](const Project &p) { return optionalToVariant(p.name); }},
        {"clientId", [](const Project &p) { return optionalToVariant(p.clientId); }},
        {"clientName", [](const Project &p) { return optionalToVariant(p.clientName); }},
        {"startDate", [](const Project &p) { return optionalToVariant(p.startDate); }},
        {"endDate", [](const Project &p) { return optionalToVariant(p.endDate); }},
        {"privateNote", [](const Project &p) { return optionalToVariant(p.privateNote); }},
        {"hourlyRate", [](const Project &p) { return optionalToVariant(p.hourlyRate); }},
        {"totalBudget", [](const Project &p) { return optionalToVariant(p.totalBudget); }},
        {"currencySymbol", [](const Project &p) { return optionalToVariant(p.currencySymbol); }},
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

ProjectController::ProjectController(Services &services, QObject *parent)
    : Controller(parent)
    , m_services(services)
    , m_auth(Get::find<CoreAuthController>())
    , m_projects(new ProjectListModel(projectRoles(), this))
{
}

void ProjectController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
    if (m_auth->getUser())
        setProjects(); // not awaited
}

bool ProjectController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
}

RecordPtr<Project> ProjectController::findProject(qint64 id) const
{
    for (const auto &project : projects()) {
        if (project && project->id == id)
            return project;
    }
    return nullptr;
}

RecordList<Project> ProjectController::sampleProjects()
{
    return {
        sampleProject(kSampleId1, 1, QStringLiteral("Sample User 1"), 30.0, std::nullopt, QStringLiteral("₺"),
                      QDate(2022, 12, 8)),
        sampleProject(kSampleId2, 2, QStringLiteral("Sample User 2"), std::nullopt, 3000.0, QStringLiteral("€"),
                      QDate(2022, 3, 5)),
    };
}

void ProjectController::orderProjects()
{
    m_projects->stablePartition(
        [](const RecordPtr<Project> &p) { return !p || p->status != ProjectStatus::passive; });
}

QCoro::Task<void> ProjectController::setProjects()
{
    if (!m_auth || !m_auth->getUser())
        co_return;
    QPointer self(this);
    RecordList<Project> answer = co_await m_services.getProjects();
    if (!self)
        co_return;
    m_projects->reset(std::move(answer));
    orderProjects();
    notifyListeners();
}

void ProjectController::setExampleProjects()
{
    m_projects->reset(sampleProjects());
    orderProjects();
    notifyListeners();
}

void ProjectController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    if (user)
        setProjects(); // not awaited
}

void ProjectController::_handleExampleModeChanges(bool flag)
{
    if (!flag || !m_projects->empty())
        m_projects->reset({});
    else
        setExampleProjects();
}

void ProjectController::removeById(std::optional<qint64> id)
{
    m_projects->removeIf([&](const RecordPtr<Project> &p) { return p && p->id == id; });
}

QCoro::Task<void> ProjectController::getProjectDetail(qint64 id)
{
    if (exampleMode() || !findProject(id))
        co_return;
    QPointer self(this);
    RecordPtr<Project> record = co_await m_services.getProject(QString::number(id));
    if (!self || !record)
        co_return;
    removeById(record->id);
    record->detailLoaded = true;
    m_projects->append(record);
    notifyListeners();
}

QCoro::Task<void> ProjectController::createProject(RecordPtr<Project> project)
{
    if (!project)
        co_return;
    if (exampleMode()) {
        project->id = randomExampleId();
        project->clientName = QStringLiteral("Test Client");
        m_projects->append(project);
        orderProjects();
        notifyListeners();
        co_return;
    }
    QPointer self(this);
    RecordPtr<Project> stored = co_await m_services.createProject(*project);
    if (!self || !stored)
        co_return;
    m_projects->append(stored);
}

QCoro::Task<void> ProjectController::updateProject(RecordPtr<Project> project)
{
    if (!project)
        co_return;
    if (exampleMode()) {
        removeById(project->id);
        m_projects->append(project);
        orderProjects();
        notifyListeners();
        co_return;
    }
    QPointer self(this);
    RecordPtr<Project> stored = co_await m_services.updateProject(*project);
    if (!self || !stored)
        co_return;
    removeById(stored->id);
    m_projects->append(stored);
    orderProjects();
    notifyListeners();
}

QCoro::Task<void> ProjectController::deleteProject(RecordPtr<Project> project)
{
    if (!project)
        co_return;
    QPointer self(this);
    if (exampleMode()) {
        removeById(project->id);
        if (auto *transactions = Get::find<TransactionController>())
            co_await transactions->setExampleTransactions();
        if (!self)
            co_return;
        orderProjects();
        notifyListeners();
    }
    // Without a session (example mode) the service answers false and sends
    // nothing.
    const bool deleted = co_await m_services.deleteProject(*project);
    if (!self || !deleted)
        co_return;
    removeById(project->id);
    // The service deletes the project's transactions with it.
    if (auto *transactions = Get::find<TransactionController>())
        co_await transactions->setTransactions();
    if (!self)
        co_return;
    orderProjects();
    notifyListeners();
}

void ProjectController::deleteProject(qint64 id)
{
    if (RecordPtr<Project> entry = findProject(id))
        deleteProject(entry); // not awaited
}

} // namespace brivane
