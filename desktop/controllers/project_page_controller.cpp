#include "controllers/project_page_controller.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "global_components/dialog_presenter.h"
#include "helpers/tools_helper.h"
#include "model/fields.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QDebug>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>

namespace brivane {

namespace {
const RecordList<Client> kNoClients;
const RecordList<Project> kNoProjects;
constexpr qint64 kDefaultExportSpanSeconds = 2592000; // 30 days

QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

// Year-month-day without padding: 5 March 2024 gives 2024-3-5.
QString unpaddedDate(const QDateTime &moment)
{
    const QDate date = moment.date();
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

bool isProjectForm(const QString &path)
{
    return path == QLatin1String("/create_project") || path == QLatin1String("/edit_project");
}
} // namespace

ProjectPageController::ProjectPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_clientController(Get::find<ClientController>())
    , m_createFormKey(new FormKey(this))
    , m_editFormKey(new FormKey(this))
    , m_name(new TextInputController(this))
    , m_amount(new TextInputController(this))
    , m_notes(new TextInputController(this))
{
    const QDateTime now = QDateTime::currentDateTime();
    m_exportStartDate = now.addSecs(-kDefaultExportSpanSeconds);
    m_exportEndDate = now;
    // Choices belong to the form they were made in. This controller outlives
    // a form that was left without saving (it belongs to the route that first
    // asked for it), so each newly opened project form starts without the
    // client, dates and currency picked in an earlier one.
    Router &router = Router::instance();
    if (isProjectForm(router.currentPath()))
        m_formRouteKey = router.currentKey();
    connect(&router, &Router::stackChanged, this, &ProjectPageController::onRouteStackChanged);
}

void ProjectPageController::onRouteStackChanged()
{
    Router &router = Router::instance();
    if (!isProjectForm(router.currentPath()) || router.currentKey() == m_formRouteKey)
        return;
    m_formRouteKey = router.currentKey();
    forgetFormChoices();
}

void ProjectPageController::forgetFormChoices()
{
    m_selectedStartDate.reset();
    m_selectedEndDate.reset();
    m_selectedCurrencySymbol.reset();
    m_selectedClientId.reset();
}

const RecordList<Project> &ProjectPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

const RecordList<Client> &ProjectPageController::clients() const
{
    return m_clientController ? m_clientController->clients() : kNoClients;
}

RecordListModelBase *ProjectPageController::projectsModel() const
{
    return m_projectController ? m_projectController->projectsModel() : nullptr;
}

RecordListModelBase *ProjectPageController::clientsModel() const
{
    return m_clientController ? m_clientController->clientsModel() : nullptr;
}

QVariantMap ProjectPageController::targetProjectData() const
{
    if (!m_targetProject)
        return {};
    const Project &p = *m_targetProject;
    return {
        {QStringLiteral("projectId"), optionalToVariant(p.id)},
        {QStringLiteral("name"), optionalToVariant(p.name)},
        {QStringLiteral("clientId"), optionalToVariant(p.clientId)},
        {QStringLiteral("clientName"), optionalToVariant(p.clientName)},
        {QStringLiteral("startDate"), optionalToVariant(p.startDate)},
        {QStringLiteral("endDate"), optionalToVariant(p.endDate)},
        {QStringLiteral("privateNote"), optionalToVariant(p.privateNote)},
        {QStringLiteral("currencySymbol"), optionalToVariant(p.currencySymbol)},
        {QStringLiteral("rateOrBudget"), p.getRateOrBudget()},
        {QStringLiteral("status"), p.status ? projectStatusToJson(*p.status) : QString()},
    };
}

void ProjectPageController::setIsLoading(bool loading)
{
    if (assignIfDifferent(m_isLoading, loading))
        Q_EMIT isLoadingChanged(m_isLoading);
}

void ProjectPageController::setContractType(const QString &value)
{
    if (assignIfDifferent(m_contractType, value))
        Q_EMIT contractTypeChanged(m_contractType);
    notifyListeners();
}

void ProjectPageController::setTabIndex(int index)
{
    if (assignIfDifferent(m_tabIndex, index))
        Q_EMIT tabIndexChanged(m_tabIndex);
    notifyListeners();
}

void ProjectPageController::setTargetProjectRecord(RecordPtr<Project> project)
{
    if (assignIfDifferent(m_targetProject, std::move(project)))
        Q_EMIT targetProjectChanged();
}

void ProjectPageController::setTargetStatus(const QString &status)
{
    if (!m_targetProject)
        return;
    m_targetProject->status = projectStatusFromJson(status);
    Q_EMIT targetProjectChanged();
}

void ProjectPageController::setExportStartDate(const QDateTime &date)
{
    if (assignIfDifferent(m_exportStartDate, date))
        Q_EMIT exportDatesChanged();
}

void ProjectPageController::setExportEndDate(const QDateTime &date)
{
    if (assignIfDifferent(m_exportEndDate, date))
        Q_EMIT exportDatesChanged();
}

std::optional<double> ProjectPageController::readAmount(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral(R"(^\s*[^\d\s+\-.]*\s*([+-]?(?:\d+\.?\d*|\.\d+))\s*$)"));
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QCoro::Task<void> ProjectPageController::setTargetProjectTask(qint64 projectId)
{
    m_targetProjectId = projectId;
    RecordPtr<Project> found = m_projectController ? m_projectController->findProject(projectId) : nullptr;
    if (!found)
        co_return; // the edit screen keeps its progress indicator
    setTargetProjectRecord(found);
    const auto stack = Router::instance().routes();
    m_previousRoute = stack.size() >= 2 ? std::optional<QString>(stack[stack.size() - 2]) : std::nullopt;
    m_routeParameters = {{QStringLiteral("client_id"), found->clientId ? QString::number(*found->clientId) : QString()}};
    if (!found->detailLoaded) {
        QPointer self(this);
        co_await m_projectController->getProjectDetail(projectId);
        if (!self)
            co_return;
    }
    setContractType(found->totalBudget ? QStringLiteral("Fixed") : QStringLiteral("Hourly"));
    if (m_targetProjectId) {
        if (RecordPtr<Project> fetched = m_projectController->findProject(*m_targetProjectId))
            setTargetProjectRecord(fetched);
    }
    notifyListeners();
}

QCoro::Task<void> ProjectPageController::createProjectTask()
{
    setIsLoading(true);
    auto project = std::make_shared<Project>();
    project->id = kPlaceholderId;
    project->status = ProjectStatus::active;
    project->name = m_name->text();
    project->clientId = m_selectedClientId;
    project->startDate = m_selectedStartDate;
    project->endDate = m_selectedEndDate;
    if (const std::optional<double> amount = readAmount(m_amount->text())) {
        if (m_contractType == QLatin1String("Hourly"))
            project->hourlyRate = amount;
        else if (m_contractType == QLatin1String("Fixed"))
            project->totalBudget = amount;
    }
    project->currencySymbol = m_selectedCurrencySymbol;
    project->privateNote = m_notes->text();
    QPointer self(this);
    if (m_projectController)
        co_await m_projectController->createProject(project);
    if (!self)
        co_return;
    setIsLoading(false);
    // May remove the route that owns this controller: nothing follows.
    Router::instance().pushUntil(QStringLiteral("/project_list"), QStringLiteral("/dashboard"));
}

QCoro::Task<void> ProjectPageController::editProjectTask()
{
    setIsLoading(true);
    if (!m_targetProject) {
        qDebug().noquote() << "Project Not Found";
        setIsLoading(false);
        co_return;
    }
    RecordPtr<Project> target = m_targetProject;
    target->name = m_name->text();
    if (m_selectedClientId)
        target->clientId = m_selectedClientId;
    if (m_selectedStartDate)
        target->startDate = m_selectedStartDate;
    if (m_selectedEndDate)
        target->endDate = m_selectedEndDate;
    if (const std::optional<double> amount = readAmount(m_amount->text())) {
        if (m_contractType == QLatin1String("Hourly")) {
            target->hourlyRate = amount;
            target->totalBudget.reset();
        } else if (m_contractType == QLatin1String("Fixed")) {
            target->totalBudget = amount;
            target->hourlyRate.reset();
        }
    }
    if (m_selectedCurrencySymbol)
        target->currencySymbol = m_selectedCurrencySymbol;
    target->privateNote = m_notes->text();
    QPointer self(this);
    if (m_projectController)
        co_await m_projectController->updateProject(target);
    if (!self)
        co_return;
    setIsLoading(false);
    const bool fromClientDetail = m_previousRoute && m_previousRoute->contains(QLatin1String("/client_detail"));
    // May remove the route that owns this controller: nothing follows.
    if (fromClientDetail)
        Router::instance().pushUntil(QStringLiteral("/client_list"), QStringLiteral("/dashboard"));
    else
        Router::instance().pushUntil(QStringLiteral("/project_list"), QStringLiteral("/dashboard"));
}

void ProjectPageController::exportDataLogDate()
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("exportLogRecords");
    // Two date pickers, one above the other; each change writes the
    // controller's export date, which the next dialog proposes again.
    request->contentComponent = QStringLiteral("ExportLogDatesContent");
    request->contentProperties = {
        {QStringLiteral("startLabel"), tr_("startDate")},
        {QStringLiteral("startDate"), m_exportStartDate},
        {QStringLiteral("endLabel"), tr_("endDate")},
        {QStringLiteral("endDate"), m_exportEndDate},
    };
    request->confirmText = tr_("exportYourData");
    request->cancelButtonText = tr_("cancel");
    request->onCancel = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    request->analyticsName = QStringLiteral("Export Data");
    request->width = desktopDialogWidth();
    QPointer self(this);
    request->confirm = [self] {
        if (!self)
            return;
        const qint64 projectId = self->m_targetProject && self->m_targetProject->id ? *self->m_targetProject->id : 0;
        self->confirmExport(projectId, self->m_exportStartDate, self->m_exportEndDate); // not awaited
    };
    showCommonDialog(std::move(request));
}

QCoro::Task<void> ProjectPageController::confirmExport(qint64 projectId, QDateTime start, QDateTime end)
{
    ExportLogDataByProjectWithDateDTO dto;
    dto.projectId = projectId;
    dto.startDate = unpaddedDate(start);
    dto.endDate = unpaddedDate(end);
    // The range goes out as chosen, a start after the end included.
    const std::optional<QString> address = co_await Services::instance().exportLogDataByProjectWithDate(dto);
    if (!address)
        co_return; // the dialog stays open
    const QString fileName = address->section(QLatin1Char('/'), -1);
    co_await Tools().downloadFileToDesiredLocation(QRect(), fileName, *address);
    if (auto *presenter = DialogPresenter::instance())
        presenter->closeDialog();
}

void ProjectPageController::setTargetProject(qint64 projectId)
{
    setTargetProjectTask(projectId); // not awaited
}

void ProjectPageController::createProject()
{
    createProjectTask(); // not awaited
}

void ProjectPageController::editProject()
{
    editProjectTask(); // not awaited
}

void ProjectPageBinding::dependencies()
{
    Get::lazyPut<ProjectPageController>();
}

} // namespace brivane
