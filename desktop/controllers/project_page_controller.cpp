/*
 * Serves the project list, detail, create and edit screens from one controller. Opening a project
 * filters the logs and transactions by its id, looks the record up, makes it the target and, on
 * the edit route, fills the form from it. Saving runs in two steps, the project first and its
 * billing rule second, because a new project has no id for the rule until it is stored. The save
 * tasks can outlast the controller, so they test a weak pointer to it after their waits before
 * touching members.
 */
#include "controllers/project_page_controller.h"

#include "controllers/parts/form_flow.h"
#include "controllers/parts/list_filters.h"
#include "controllers/parts/project_billing.h"
#include "controllers/parts/project_figures.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "global_components/discard_dialog.h"
#include "global_components/quick_dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/mixpanel_helper.h"
#include "helpers/tools_helper.h"
#include "model/fields.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProjectPage, "brivane.projects.page")

namespace brivane {

namespace {
// A date for the overview: day/month/year, or "-" when there is none.
QString dateText(const std::optional<QDateTime> &date)
{
    return date ? Tools().customDateFormater(*date, false) : QStringLiteral("-");
}

// One entry of a drop-down: choice("hourly", "Hourly") gives a map with "hourly" under "key" and
// "Hourly" under "value".
QVariantMap choice(const char *key, const char *value)
{
    return {{QStringLiteral("key"), QLatin1String(key)}, {QStringLiteral("value"), QLatin1String(value)}};
}

using project_billing::ruleOf;
} // namespace

// The look-up is made from m_records, so m_records has to be declared before m_lookup in the
// class: members are initialised in the order of their declaration, not of this list.
ProjectPageController::ProjectPageController()
    : m_records(PageRecords::find())
    , m_lookup(m_records.projectLookup(this))
    , m_form(
          this,
          [this](ProjectForm *form) {
              connect(form, &ProjectForm::contractTypeChanged, this, [this](const QString &type) {
                  Q_EMIT contractTypeChanged(type);
                  notifyListeners();
              });
          },
          [this] {
              // The contract type belongs to the form, so a change of form is announced as a
              // change of type too; otherwise a screen could keep showing the type of the earlier
              // form.
              Q_EMIT formChanged();
              Q_EMIT contractTypeChanged(m_form.current()->contractType());
          })
    , m_exportDialog(new LogExportDialog(this))
    , m_search(new TextInputController(this))
    , m_filteredProjects(new SearchFilterModel(this))
    , m_projectLogs(new SearchFilterModel(this))
    , m_projectTransactions(new SearchFilterModel(this))
{
    connect(m_lookup, &RecordLookup::statusChanged, this, &ProjectPageController::targetStatusChanged);
    connect(m_exportDialog, &LogExportDialog::datesChanged, this, &ProjectPageController::exportDatesChanged);

    m_filteredProjects->setSearchRoles({QByteArrayLiteral("name"), QByteArrayLiteral("clientName")});
    if (m_records.projects) {
        addProjectCardRoles(m_filteredProjects, m_records.projects);
        m_filteredProjects->setSourceModel(m_records.projectsModel());
        connect(m_records.projectsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::onProjectsChanged);
    }
    connect(m_search, &TextInputController::textChanged, m_filteredProjects, &SearchFilterModel::setSearchText);
    // No project has been asked for yet, so both filters start with an empty value;
    // setRequestedId() puts the id in.
    m_projectLogs->setEqualityFilter(QByteArrayLiteral("projectId"), QVariant());
    m_projectTransactions->setEqualityFilter(QByteArrayLiteral("projectId"), QVariant());
    if (m_records.logs) {
        // The figures are worked out from the logs, so a changed log announces them. Transactions
        // do not enter into them and need no such connection.
        m_projectLogs->setSourceModel(m_records.logs->logsModel());
        connect(m_records.logs->logsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::figuresChanged);
    }
    if (m_records.transactions)
        m_projectTransactions->setSourceModel(m_records.transactions->transactionsModel());
    if (m_records.clients) {
        connect(m_records.clientsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::clientChoicesChanged);
    }
    // The edit form takes the billing rule as it is when the form is filled. A rule that loads or
    // changes later reaches the open form through this connection.
    if (BillingController *billing = Get::find<BillingController>()) {
        connect(billing, &Controller::updated, this, [this] {
            ProjectForm *open = m_form.current();
            if (open && m_targetProject && m_targetProject->id)
                open->refreshBilling(ruleOf(m_targetProject->id));
        });
    }
}

// A form screen opened afresh starts from a new form: empty, without
// messages and without the choices of an earlier one (an edit form is then
// filled from its project).
void ProjectPageController::openForm(quint64 routeKey)
{
    m_form.open(routeKey);
}

void ProjectPageController::closeForm(quint64 routeKey)
{
    m_form.close(routeKey);
}

// The edit form, when first shown for its screen, holds the target's values.
void ProjectPageController::fillEditForm()
{
    if (!m_targetProject)
        return;
    const Project &p = *m_targetProject;
    // The second argument says whether the project's client is still listed: false for a project
    // without a client id and for one whose client cannot be found.
    form()->fill(p, p.clientId && m_records.client(*p.clientId), ruleOf(p.id));
}

void ProjectPageController::onProjectsChanged()
{
    // The card roles added in the constructor are computed values, so they have to be worked out
    // again when the projects change.
    m_filteredProjects->refreshComputed();
    Q_EMIT figuresChanged();
}

QVariantMap ProjectPageController::figures() const
{
    // Worked out anew on each read and not kept, so whatever changes the logs or the target has to
    // emit figuresChanged. Without a target a null project is passed on.
    return projectFigures(m_records.logs, m_targetProject.get());
}

QString ProjectPageController::totalMinutes() const
{
    return projectTotalMinutes(m_records.logs, m_targetProject.get());
}

QString ProjectPageController::last7DaysMinutes() const
{
    return projectLast7DaysMinutes(m_records.logs, m_targetProject.get());
}

void ProjectPageController::setRequestedId(qint64 projectId)
{
    // Has to run before the look-up takes the new id: once requested() equals it, this return
    // would leave both lists filtered by the earlier project.
    if (m_lookup->requested() == projectId)
        return;
    const QVariant id = QVariant::fromValue(projectId);
    m_projectLogs->setEqualityFilter(QByteArrayLiteral("projectId"), id);
    m_projectTransactions->setEqualityFilter(QByteArrayLiteral("projectId"), id);
    Q_EMIT figuresChanged();
}

QVariantList ProjectPageController::clientChoices() const
{
    QVariantList out;
    // A client without an id is left out, since a choice is identified by its clientId; one
    // without a name is listed with an empty name.
    for (const auto &client : clients()) {
        if (client && client->id)
            out.append(QVariantMap{{QStringLiteral("name"), client->name.value_or(QString())},
                                   {QStringLiteral("clientId"), *client->id}});
    }
    return out;
}

QVariantList ProjectPageController::contractTypes()
{
    // The values are the same strings that setTargetProjectTask() passes to setContractType(), so
    // they have to be changed together.
    return {choice("hourly", "Hourly"), choice("fixed", "Fixed")};
}

QVariantList ProjectPageController::statusChoices()
{
    return {choice("active", "Active"), choice("passive", "Passive")};
}

QVariantMap ProjectPageController::targetProjectData() const
{
    if (!m_targetProject)
        return {};
    const Project &p = *m_targetProject;
    // Plain entries carry the stored value, while those ending in "Text" are ready to show:
    // without an end date "endDateText" is "-". A missing note gives an empty text instead, and
    // the initials come from the client's name, not the project's.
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
        {QStringLiteral("initials"), Tools().getInitials(p.clientName.value_or(QString()))},
        {QStringLiteral("clientNameText"), p.clientName && !p.clientName->isEmpty() ? *p.clientName : QStringLiteral("-")},
        {QStringLiteral("startDateText"), dateText(p.startDate)},
        {QStringLiteral("endDateText"), dateText(p.endDate)},
        {QStringLiteral("privateNoteText"), p.privateNote.value_or(QString())},
    };
}

void ProjectPageController::setIsLoading(bool loading)
{
    if (assignIfDifferent(m_isLoading, loading))
        Q_EMIT isLoadingChanged(m_isLoading);
}

void ProjectPageController::setContractType(const QString &value)
{
    form()->setContractType(value);
    notifyListeners();
}

void ProjectPageController::setTabIndex(int index)
{
    // Keeps the index within the three tabs: 5 becomes 2 and -1 becomes 0. Listeners are told even
    // when the index stays the same, the signal is not sent then.
    index = std::clamp(index, 0, 2);
    if (assignIfDifferent(m_tabIndex, index))
        Q_EMIT tabIndexChanged(m_tabIndex);
    notifyListeners();
}

void ProjectPageController::setTargetProjectRecord(RecordPtr<Project> project)
{
    if (assignIfDifferent(m_targetProject, std::move(project))) {
        // The look-up learns the shown id before the signals go out, so a screen that reads the
        // status on targetProjectChanged gets the one for this project. No target, or one without
        // an id, counts as nothing shown.
        m_lookup->setShown(m_targetProject ? m_targetProject->id : std::nullopt);
        Q_EMIT targetProjectChanged();
        Q_EMIT figuresChanged();
    }
}

QCoro::Task<void> ProjectPageController::setTargetProjectTask(qint64 projectId)
{
    setRequestedId(projectId);
    // A stale link or a project deleted elsewhere: the target stays what it
    // was, and once the list has been read again without it the screens say
    // it no longer exists. Found, the full record has been fetched.
    const RecordPtr<Project> project = co_await m_records.lookUpProject(m_lookup, projectId);
    // Returning here also leaves the previous route, the route parameters and the form as they
    // were.
    if (!project)
        co_return;
    setTargetProjectRecord(project);
    const auto stack = Router::instance().routes();
    // The entry just below the top is where the user came from. With dashboard, client detail and
    // edit project on the stack, the size is 3 and index 1 gives the client detail; a single route
    // has no previous one. editProjectTask() uses this to choose the list it returns to.
    m_previousRoute = stack.size() >= 2 ? std::optional<QString>(stack[stack.size() - 2]) : std::nullopt;
    const QString clientId = project->clientId ? QString::number(*project->clientId) : QString();
    m_routeParameters = {{QStringLiteral("client_id"), clientId}};
    // The type is derived from the record: a project with a total budget is fixed, one without is
    // hourly.
    setContractType(project->totalBudget ? QStringLiteral("Fixed") : QStringLiteral("Hourly"));
    // The edit form is filled once, when its project is first there.
    if (Router::instance().currentPath() == Routes::editProject && !form()->filled() && m_targetProject
        && m_targetProject->id == projectId)
        fillEditForm();
    // Ended only now, when the target and the edit form already hold the project.
    m_lookup->finish(projectId);
    // Sent again because setTargetProjectRecord() stays silent when the record equals the one
    // already held.
    Q_EMIT targetProjectChanged();
    Q_EMIT figuresChanged();
    notifyListeners();
}

void ProjectPageController::setTargetProject(qint64 projectId)
{
    detach(setTargetProjectTask(projectId), "looking up a project");
}

QCoro::Task<void> ProjectPageController::createProjectTask()
{
    if (!form()->amountAccepted())
        co_return;
    RecordPtr<Project> project = form()->newProject();
    // The project has no id yet, so 0 stands in until the stored copy brings the real one. The
    // rule and its changed flag are read before the first wait, as the form may be closed by the
    // time the service answers.
    const ProjectBilling rule = form()->billingRule(0);
    const bool billingChanged = form()->billingChanged();
    QPointer self(this);
    QPointer<FormKey> key = form()->createKey();
    setIsLoading(true);
    const ApiResult<RecordPtr<Project>> stored =
        co_await saveForm(key, m_records.saveNew(project), "the new project");
    if (!self)
        co_return;
    // The rule can only be saved against an id, so a stored project that comes back without one
    // skips this step.
    if (stored.ok() && stored.value() && stored.value()->id) {
        ProjectBilling forStored = rule;
        forStored.projectId = *stored.value()->id;
        // This save does not go through saveForm(), so the form is marked busy by hand and
        // released after the wait. The key is tested both times because its form can close in
        // between.
        if (key)
            key->setBusy(true);
        const ApiResult<ProjectBilling> billed = co_await project_billing::save(forStored, billingChanged);
        if (!self)
            co_return;
        if (key)
            key->setBusy(false);
        // The project is stored either way; the form would only make it a
        // second time. Its rule is set again from the edit form.
        if (!billed.ok())
            showMessageDialog(pageText("billingNotSavedBody"), pageText("billingNotSavedTitle"),
                              desktopMessageOptions());
    }
    setIsLoading(false);
    // Leaves for the list once the project is stored, even if its rule was not. After a failed
    // save the form stays open with what was typed.
    if (stored.ok())
        Router::instance().pushUntil(Routes::projectList, Routes::dashboard);
}

void ProjectPageController::createProject()
{
    // The task is passed as a function, since calling createProjectTask() here would start the
    // save before submitForm() could decide on it.
    submitForm(createFormKey(), [this] { return createProjectTask(); }, "creating a project");
}

QCoro::Task<void> ProjectPageController::editProjectTask()
{
    if (!m_targetProject) {
        qCInfo(lcProjectPage) << "no project to edit";
        co_return;
    }
    // Held weakly, as the screen can close during either wait; it is tested again before each
    // later use.
    QPointer<ProjectForm> form = this->form();
    if (!form->amountAccepted())
        co_return;
    // The edits go out on a copy: the listed project, and the detail screen
    // that shows it, keep what is stored until the service has stored them.
    auto target = std::make_shared<Project>(*m_targetProject);
    form->applyTo(*target);
    const ProjectBilling rule = form->billingRule(target->id.value_or(0));
    const bool billingChanged = form->billingChanged();
    setIsLoading(true);
    QPointer self(this);
    const ApiResult<RecordPtr<Project>> stored =
        co_await saveForm(form->editKey(), m_records.saveChange(target), "the edited project");
    if (!self)
        co_return;
    if (!stored.ok()) {
        setIsLoading(false);
        co_return;
    }
    // Taken over before the rule is saved: the project itself is stored by now, so the screens
    // show it, and another attempt starts from this copy even when the rule fails.
    setTargetProjectRecord(stored.value());
    // The rule goes second: the form stays open, saying why, when only it
    // was not stored; saving again sends both once more.
    QPointer<FormKey> editKey;
    // Stays null when the form has closed meanwhile; the rule read before the first wait is still
    // saved.
    if (form)
        editKey = form->editKey();
    QCoro::Task<ApiResult<ProjectBilling>> billing = saveForm(editKey, project_billing::save(rule, billingChanged), "the billing rule");
    const ApiResult<ProjectBilling> billed = co_await std::move(billing);
    if (!self)
        co_return;
    setIsLoading(false);
    if (!billed.ok())
        co_return;
    // Only after both saves, so that a failed rule leaves the form with unsaved changes and
    // goBack() still asks before leaving.
    if (form)
        form->editKey()->markClean();
    // Worked out before the navigation below, which may destroy m_previousRoute along with the
    // controller. Coming from a client's detail leads to the client list, anything else to the
    // project list.
    const bool fromClientDetail = m_previousRoute && m_previousRoute->contains(Routes::clientDetail);
    // May remove the route that owns this controller: nothing follows.
    Router::instance().pushUntil(fromClientDetail ? Routes::clientList : Routes::projectList, Routes::dashboard);
}

void ProjectPageController::editProject()
{
    submitForm(editFormKey(), [this] { return editProjectTask(); }, "editing a project");
}

void ProjectPageController::exportDataLogDate()
{
    QPointer self(this);
    // The dialog gets a function rather than an id, so it reads the target when it needs it; 0
    // means that the page has gone or that there is no project.
    m_exportDialog->open(this, [self]() -> qint64 {
        return self && self->m_targetProject && self->m_targetProject->id ? *self->m_targetProject->id : 0;
    });
}

QCoro::Task<void> ProjectPageController::finishProjectTask(qint64 projectId)
{
    RecordPtr<Project> project = m_records.project(projectId);
    if (!project)
        co_return;
    // The record is changed in place before the service answers, so the card turns passive at
    // once; refresh() is needed because the model cannot notice such a change by itself.
    project->status = ProjectStatus::passive;
    m_records.projects->projectsModel()->refresh(project.get());
    QPointer self(this);
    QPointer projects(m_records.projects);
    const ApiResult<RecordPtr<Project>> outcome = co_await m_records.projects->updateProject(project);
    // The project list's controller can go during the wait as well as this one, and the step below
    // needs it.
    if (!self || !projects)
        co_return;
    if (!outcome.ok()) {
        // Refused: the card stays as the list has it.
        project->status = ProjectStatus::active;
        projects->projectsModel()->refresh(project.get());
    }
}

void ProjectPageController::finishProject(qint64 projectId)
{
    detach(finishProjectTask(projectId), "finishing a project");
}

void ProjectPageController::openCreate()
{
    if (!clients().empty()) {
        Router::instance().push(Routes::createProject);
        return;
    }
    // Every project belongs to a client: offer to create one first.
    MessageDialogOptions options;
    options.confirmButtonText = pageText("createClient");
    options.toRouteOnConfirm = Routes::createClient;
    options.width = desktopDialogWidth();
    showMessageDialog(pageText("clientNeededBodyProject"), pageText("clientNeededTitle"), std::move(options));
}

void ProjectPageController::openDetail(qint64 projectId)
{
    Router::instance().push(Routes::projectDetail, recordParameter("project_id", projectId));
}

void ProjectPageController::openEdit(qint64 projectId)
{
    Router::instance().push(Routes::editProject, recordParameter("project_id", projectId));
}

void ProjectPageController::openReport()
{
    if (const auto id = targetProjectId())
        Router::instance().push(Routes::report, {{QStringLiteral("project_id"), QString::number(*id)}});
}

void ProjectPageController::goBack()
{
    // An edit form with changes that are not stored asks before it goes.
    ProjectForm *open = m_form.current();
    // There may be no form at all, as on the list, so the pointer is tested first. The discard
    // dialog gets the way back as a function and the screen stays until it is called.
    if (Router::instance().currentPath() == Routes::editProject && open && open->editKey()->hasChanges()) {
        askDiscardChanges(this, [] { Router::instance().back(); });
        return;
    }
    Router::instance().back();
}

void ProjectPageController::backToDashboard()
{
    Router::instance().replaceAll(Routes::dashboard);
}

void ProjectPageController::backToList()
{
    Router::instance().pushUntil(Routes::projectList, Routes::dashboard);
}

void ProjectPageController::askDelete(qint64 projectId)
{
    askToDelete("deleteProjectBody", "deleteProject", m_records.projects, "deleteProject", projectId);
}

void ProjectPageController::askDeleteLog(qint64 logId)
{
    // Reported before the question is asked, so a deletion that is then cancelled counts as a
    // click too.
    MixpanelHelper::report(QStringLiteral("Delete Log Button Click"));
    askToDelete("deleteLogBody", "deleteLog", m_records.logs, "deleteLog", logId);
}

// Hands on the task of toggleLog() without waiting, so a caller can await the outcome;
// toggleLogBillable() discards it.
QCoro::Task<ApiResult<LogBilling>> ProjectPageController::toggleLogBillableTask(qint64 logId)
{
    return project_billing::toggleLog(m_records.logs, logId);
}

void ProjectPageController::toggleLogBillable(qint64 logId)
{
    // The pointer and the id are parameters, not captures: a coroutine copies its parameters into
    // its own frame, while captures would be lost with the temporary lambda at the end of this
    // statement.
    detach([](QPointer<ProjectPageController> self, qint64 id) -> QCoro::Task<void> {
        if (self)
            (void)co_await self->toggleLogBillableTask(id);
    }(QPointer(this), logId),
           "marking a work log billable");
}

void ProjectPageController::openLog(qint64 logId)
{
    Q_UNUSED(logId)
    qCInfo(lcProjectPage).noquote() << "Go to detail";
}

void ProjectPageController::escape()
{
    // One press does one thing: an open quick dialog is closed and the screen stays. Otherwise the
    // list leads to the dashboard, and other screens go through goBack(), which asks about unsaved
    // edits.
    if (QuickDialogPresenter::instance().closeTopmost())
        return;
    const bool onTheList = Router::instance().currentPath() == Routes::projectList;
    onTheList ? backToDashboard() : goBack();
}

void ProjectPageBinding::dependencies()
{
    Get::lazyPut<ProjectPageController>();
}

} // namespace brivane
