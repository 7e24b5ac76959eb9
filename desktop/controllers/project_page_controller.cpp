#include "controllers/project_page_controller.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "data_controllers/record_ids.h"
#include "global_components/dialog_presenter.h"
#include "global_components/discard_dialog.h"
#include "global_components/form_rules.h"
#include "helpers/locale_number.h"
#include "global_components/quick_dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/mixpanel_helper.h"
#include "helpers/tools_helper.h"
#include "model/fields.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcProjectPage, "brivane.projects.page")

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
bool isProjectForm(const QString &path)
{
    return path == QLatin1String("/create_project") || path == QLatin1String("/edit_project");
}

const QString kDashboard = QStringLiteral("/dashboard");
const QString kProjectList = QStringLiteral("/project_list");

QVariantMap projectParameter(qint64 projectId)
{
    return {{QStringLiteral("project_id"), QString::number(projectId)}};
}


// A date for the overview: day/month/year, or "-" when there is none.
QString dateText(const std::optional<QDateTime> &date)
{
    return date ? Tools().customDateFormater(*date, false) : QStringLiteral("-");
}

// A sum of money as the cards show it: the symbol, then two decimals.
QString money(const std::optional<QString> &symbol, double amount)
{
    return symbol.value_or(QString()) + QString::number(amount, 'f', 2);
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
    , m_search(new TextInputController(this))
    , m_clientChoice(new ChoiceInputController(this))
    , m_contractChoice(new ChoiceInputController(this))
    , m_currencyChoice(new ChoiceInputController(this))
    , m_statusChoice(new ChoiceInputController(this))
    , m_startDateChoice(new ChoiceInputController(this))
    , m_endDateChoice(new ChoiceInputController(this))
    , m_filteredProjects(new SearchFilterModel(this))
    , m_projectLogs(new SearchFilterModel(this))
    , m_projectTransactions(new SearchFilterModel(this))
{
    m_logController = Get::find<LogController>();
    m_transactionController = Get::find<TransactionController>();

    // The forms' rules: a name within the service's limit, each drop-down
    // chosen, a rate or budget in the interface language's form (0 or more,
    // optional), notes within the limit, and a start not after the end. The
    // dates stay optional: a date field shows no date until one is picked,
    // so what it shows is always what the form saves.
    const FormKey::ValueRule endNotBeforeStart = [this](const QVariant &end) {
        const QVariant start = m_startDateChoice->value();
        auto date = [](const QVariant &v) {
            return v.isValid() && !v.isNull() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
        };
        return form_rules::dateOrder(date(start), date(end));
    };
    for (FormKey *form : {m_createFormKey, m_editFormKey}) {
        form->addField(m_name, form_rules::text(form_rules::kNameMax, true));
        form->addChoice(m_clientChoice, FormKey::required());
        form->addChoice(m_contractChoice, FormKey::required());
        form->addField(m_amount, form_rules::amount(form_rules::Amount::ZeroAllowed));
        form->addChoice(m_currencyChoice, FormKey::required());
        form->addChoice(m_startDateChoice, {});
        form->addChoice(m_endDateChoice, endNotBeforeStart);
        form->addField(m_notes, form_rules::text(form_rules::kNoteMax));
    }
    m_editFormKey->addChoice(m_statusChoice, FormKey::required());
    for (ChoiceInputController *choice : {m_clientChoice, m_contractChoice, m_currencyChoice, m_startDateChoice,
                                          m_endDateChoice})
        connect(choice, &ChoiceInputController::valueChanged, this, &ProjectPageController::onChoiceChanged);

    m_filteredProjects->setSearchRoles({QByteArrayLiteral("name"), QByteArrayLiteral("clientName")});
    if (m_projectController) {
        addCardRoles(m_filteredProjects, m_projectController);
        m_filteredProjects->setSourceModel(m_projectController->projectsModel());
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::onProjectsChanged);
    }
    connect(m_search, &TextInputController::textChanged, m_filteredProjects, &SearchFilterModel::setSearchText);
    m_projectLogs->setEqualityFilter(QByteArrayLiteral("projectId"), QVariant());
    m_projectTransactions->setEqualityFilter(QByteArrayLiteral("projectId"), QVariant());
    if (m_logController) {
        m_projectLogs->setSourceModel(m_logController->logsModel());
        connect(m_logController->logsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::figuresChanged);
    }
    if (m_transactionController)
        m_projectTransactions->setSourceModel(m_transactionController->transactionsModel());
    if (m_clientController) {
        connect(m_clientController->clientsModel(), &RecordListModelBase::changed, this,
                &ProjectPageController::clientChoicesChanged);
    }
    m_lastStatus = targetStatus();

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
    // A detail screen opened afresh shows its first tab.
    if (router.currentPath() == QLatin1String("/project_detail") && router.currentKey() != m_detailRouteKey) {
        m_detailRouteKey = router.currentKey();
        setTabIndex(0);
    }
    if (!isProjectForm(router.currentPath()) || router.currentKey() == m_formRouteKey)
        return;
    m_formRouteKey = router.currentKey();
    forgetFormChoices();
    if (router.currentPath() == QLatin1String("/create_project")) {
        // A create form opened afresh starts empty.
        m_name->clear();
        m_amount->clear();
        m_notes->clear();
        m_createFormKey->clearErrors();
    } else {
        m_editFormKey->clearErrors();
    }
}

void ProjectPageController::forgetFormChoices()
{
    for (ChoiceInputController *choice : {m_clientChoice, m_contractChoice, m_currencyChoice, m_statusChoice,
                                          m_startDateChoice, m_endDateChoice})
        choice->clear();
    m_selectedStartDate.reset();
    m_selectedEndDate.reset();
    m_selectedCurrencySymbol.reset();
    m_selectedClientId.reset();
}

// The selections follow what the form's controls show.
void ProjectPageController::onChoiceChanged()
{
    auto dateOf = [](ChoiceInputController *choice) -> std::optional<QDateTime> {
        const QDateTime date = choice->value().toDateTime();
        return choice->hasValue() && date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    };
    m_selectedStartDate = dateOf(m_startDateChoice);
    m_selectedEndDate = dateOf(m_endDateChoice);
    m_selectedCurrencySymbol = m_currencyChoice->hasValue()
                                   ? std::optional<QString>(m_currencyChoice->value().toString())
                                   : std::nullopt;
    m_selectedClientId = m_clientChoice->hasValue() ? std::optional<qint64>(m_clientChoice->value().toLongLong())
                                                    : std::nullopt;
    if (m_contractChoice->hasValue())
        setContractType(m_contractChoice->value().toString());
}

// The edit form, when first shown for its route, holds the target's values.
// A client that is no longer listed is not offered as the choice: the
// choice stays empty and must be made again.
void ProjectPageController::fillEditForm()
{
    if (!m_targetProject)
        return;
    const Project &p = *m_targetProject;
    m_name->setText(p.name.value_or(QString()));
    // The amount alone, in the interface language's form.
    const std::optional<double> amount = p.hourlyRate ? p.hourlyRate : p.totalBudget;
    m_amount->setText(amount ? LocaleNumber::write(*amount) : QString());
    m_notes->setText(p.privateNote.value_or(QString()));
    const bool clientListed = p.clientId && m_clientController && m_clientController->findClient(*p.clientId);
    if (clientListed)
        m_clientChoice->setValue(*p.clientId);
    else
        m_clientChoice->clear();
    m_contractChoice->setValue(m_contractType);
    if (p.currencySymbol && !p.currencySymbol->isEmpty())
        m_currencyChoice->setValue(*p.currencySymbol);
    else
        m_currencyChoice->clear();
    if (p.startDate)
        m_startDateChoice->setValue(*p.startDate);
    if (p.endDate)
        m_endDateChoice->setValue(*p.endDate);
    m_statusChoice->setValue(p.status == ProjectStatus::passive ? QStringLiteral("Passive") : QStringLiteral("Active"));
    m_editFormKey->clearErrors();
    m_editFormKey->markClean();
}

void ProjectPageController::onProjectsChanged()
{
    m_filteredProjects->refreshComputed();
    emitStatusIfChanged();
    Q_EMIT figuresChanged();
}

bool ProjectPageController::exampleMode() const
{
    auto *auth = Get::find<CoreAuthController>();
    return auth && auth->getExampleMode();
}

void ProjectPageController::addCardRoles(SearchFilterModel *model, ProjectController *projects)
{
    auto project = [projects](int row) -> const Project * {
        const auto &items = projects->projects();
        return row >= 0 && static_cast<std::size_t>(row) < items.size() ? items[static_cast<std::size_t>(row)].get()
                                                                         : nullptr;
    };
    // No avatar without a client name.
    model->addComputedRole(QByteArrayLiteral("initials"), [project](int row) -> QVariant {
        const Project *p = project(row);
        return p ? Tools().getInitials(p->clientName.value_or(QString())) : QString();
    });
    model->addComputedRole(QByteArrayLiteral("clientNameText"), [project](int row) -> QVariant {
        const Project *p = project(row);
        return p ? p->clientName.value_or(QString()) : QString();
    });
    model->addComputedRole(QByteArrayLiteral("amountLine"), [project](int row) -> QVariant {
        const Project *p = project(row);
        if (!p || !p->currencySymbol || p->getRateOrBudget().isEmpty())
            return QString();
        return *p->currencySymbol + p->getRateOrBudget();
    });
    model->addComputedRole(QByteArrayLiteral("amountKindKey"), [project](int row) -> QVariant {
        const Project *p = project(row);
        if (!p)
            return QString();
        if (p->hourlyRate)
            return QStringLiteral("perHour");
        return p->totalBudget ? QStringLiteral("budget") : QString();
    });
}

QString ProjectPageController::targetStatus() const
{
    if (!m_targetProjectId)
        return m_targetProject ? QStringLiteral("ready") : QStringLiteral("loading");
    const bool listed = m_projectController && m_projectController->findProject(*m_targetProjectId);
    if (listed && m_lookupDone && m_targetProject && m_targetProject->id == m_targetProjectId)
        return QStringLiteral("ready");
    if (!listed && m_lookupDone)
        return QStringLiteral("missing");
    return QStringLiteral("loading");
}

void ProjectPageController::emitStatusIfChanged()
{
    const QString status = targetStatus();
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    Q_EMIT targetStatusChanged();
}

void ProjectPageController::setRequestedId(qint64 projectId)
{
    if (m_targetProjectId == projectId)
        return;
    m_targetProjectId = projectId;
    m_lookupDone = false;
    const QVariant id = QVariant::fromValue(projectId);
    m_projectLogs->setEqualityFilter(QByteArrayLiteral("projectId"), id);
    m_projectTransactions->setEqualityFilter(QByteArrayLiteral("projectId"), id);
    emitStatusIfChanged();
    Q_EMIT figuresChanged();
}

qint64 ProjectPageController::loggedSeconds() const
{
    if (!m_logController || !m_targetProject)
        return 0;
    qint64 seconds = 0;
    for (const auto &log : m_logController->getLogsByProject(*m_targetProject))
        seconds += log->second.value_or(0);
    return seconds;
}

QVariantMap ProjectPageController::figures() const
{
    if (!m_targetProject)
        return {};
    const Project &p = *m_targetProject;
    const double hours = static_cast<double>(loggedSeconds()) / 3600.0;
    QVariantMap out{{QStringLiteral("hoursText"), QString::number(hours, 'f', 1)}};
    if (p.hourlyRate) {
        out.insert(QStringLiteral("amountLabelKey"), QStringLiteral("earnedAtRate"));
        out.insert(QStringLiteral("amountText"), money(p.currencySymbol, *p.hourlyRate * hours));
    } else if (p.totalBudget) {
        // Budget over hours: nothing to divide by before the first log.
        out.insert(QStringLiteral("amountLabelKey"), QStringLiteral("effectiveHourlyRate"));
        out.insert(QStringLiteral("amountText"),
                   loggedSeconds() > 0 ? money(p.currencySymbol, *p.totalBudget / hours) : QStringLiteral("-"));
    }
    return out;
}

QString ProjectPageController::totalMinutes() const
{
    return m_logController && m_targetProject ? m_logController->getTotalMin(*m_targetProject) : QString();
}

QString ProjectPageController::last7DaysMinutes() const
{
    return m_logController && m_targetProject
               ? m_logController->getTotalMin(*m_targetProject, std::chrono::seconds(604800))
               : QString();
}

QVariantList ProjectPageController::clientChoices() const
{
    QVariantList out;
    for (const auto &client : clients()) {
        if (client && client->id)
            out.append(QVariantMap{{QStringLiteral("name"), client->name.value_or(QString())},
                                   {QStringLiteral("clientId"), *client->id}});
    }
    return out;
}

QVariantList ProjectPageController::contractTypes()
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("hourly")}, {QStringLiteral("value"), QStringLiteral("Hourly")}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("fixed")}, {QStringLiteral("value"), QStringLiteral("Fixed")}}};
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
    if (assignIfDifferent(m_contractType, value))
        Q_EMIT contractTypeChanged(m_contractType);
    notifyListeners();
}

void ProjectPageController::setTabIndex(int index)
{
    index = std::clamp(index, 0, 2);
    if (assignIfDifferent(m_tabIndex, index))
        Q_EMIT tabIndexChanged(m_tabIndex);
    notifyListeners();
}

void ProjectPageController::setTargetProjectRecord(RecordPtr<Project> project)
{
    if (assignIfDifferent(m_targetProject, std::move(project))) {
        Q_EMIT targetProjectChanged();
        Q_EMIT figuresChanged();
    }
}

void ProjectPageController::setTargetStatus(const QString &status)
{
    // The status is the edit form's choice until the form is saved: the
    // stored project keeps its own.
    m_statusChoice->setValue(status);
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
    return LocaleNumber::read(text).value;
}

QCoro::Task<void> ProjectPageController::setTargetProjectTask(qint64 projectId)
{
    setRequestedId(projectId);
    if (!m_projectController)
        co_return;
    QPointer self(this);
    RecordPtr<Project> found = m_projectController->findProject(projectId);
    if (!found) {
        // A stale link or a project deleted elsewhere: read the list once
        // more; still without it, the screens say it no longer exists
        // instead of waiting forever. The target stays what it was.
        if (!exampleMode())
            co_await m_projectController->setProjects();
        if (!self || m_targetProjectId != projectId)
            co_return;
        found = m_projectController->findProject(projectId);
        if (!found) {
            qCInfo(lcProjectPage) << "project" << projectId << "is not listed";
            m_lookupDone = true;
            emitStatusIfChanged();
            co_return;
        }
    }
    setTargetProjectRecord(found);
    const auto stack = Router::instance().routes();
    m_previousRoute = stack.size() >= 2 ? std::optional<QString>(stack[stack.size() - 2]) : std::nullopt;
    m_routeParameters = {{QStringLiteral("client_id"), found->clientId ? QString::number(*found->clientId) : QString()}};
    if (!found->detailLoaded) {
        co_await m_projectController->getProjectDetail(projectId);
        if (!self)
            co_return;
    }
    setContractType(found->totalBudget ? QStringLiteral("Fixed") : QStringLiteral("Hourly"));
    if (m_targetProjectId) {
        if (RecordPtr<Project> fetched = m_projectController->findProject(*m_targetProjectId))
            setTargetProjectRecord(fetched);
    }
    Router &router = Router::instance();
    if (router.currentPath() == QLatin1String("/edit_project") && router.currentKey() != m_editFilledKey
        && m_targetProject && m_targetProject->id == projectId) {
        m_editFilledKey = router.currentKey();
        fillEditForm();
    }
    if (m_targetProjectId == projectId)
        m_lookupDone = true;
    Q_EMIT targetProjectChanged();
    Q_EMIT figuresChanged();
    emitStatusIfChanged();
    notifyListeners();
}

bool ProjectPageController::amountAccepted() const
{
    // Whoever starts a save, a rate or budget that is no number in the
    // interface language's form is never stored as some other number.
    const QString message = form_rules::amount(form_rules::Amount::ZeroAllowed)(m_amount->text());
    m_amount->setErrorText(message);
    return message.isEmpty();
}

QCoro::Task<void> ProjectPageController::createProjectTask()
{
    if (!amountAccepted())
        co_return;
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
    m_createFormKey->setBusy(true);
    m_createFormKey->setSaveError(QString());
    QPointer self(this);
    ApiResult<RecordPtr<Project>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no project list")};
    if (m_projectController)
        outcome = co_await m_projectController->createProject(project);
    if (!self)
        co_return;
    setIsLoading(false);
    m_createFormKey->setBusy(false);
    if (!outcome.ok()) {
        // The form says why and keeps what was typed and chosen.
        qCInfo(lcProjectPage) << "the new project was not stored:" << outcome.error().message;
        m_createFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return;
    }
    // May remove the route that owns this controller: nothing follows.
    Router::instance().pushUntil(QStringLiteral("/project_list"), QStringLiteral("/dashboard"));
}

QCoro::Task<void> ProjectPageController::editProjectTask()
{
    if (!m_targetProject) {
        qCInfo(lcProjectPage) << "no project to edit";
        co_return;
    }
    if (!amountAccepted())
        co_return;
    setIsLoading(true);
    // The edits go out on a copy: the listed project, and the detail screen
    // that shows it, keep what is stored until the service has stored them.
    auto target = std::make_shared<Project>(*m_targetProject);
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
    if (m_statusChoice->hasValue())
        target->status = projectStatusFromJson(m_statusChoice->value().toString());
    target->privateNote = m_notes->text();
    m_editFormKey->setBusy(true);
    m_editFormKey->setSaveError(QString());
    QPointer self(this);
    ApiResult<RecordPtr<Project>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no project list")};
    if (m_projectController)
        outcome = co_await m_projectController->updateProject(target);
    if (!self)
        co_return;
    setIsLoading(false);
    m_editFormKey->setBusy(false);
    if (!outcome.ok()) {
        qCInfo(lcProjectPage) << "the edited project was not stored:" << outcome.error().message;
        m_editFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return;
    }
    setTargetProjectRecord(outcome.value());
    m_editFormKey->markClean();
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
        // The pickers write the export dates back here.
        {QStringLiteral("page"), QVariant::fromValue<QObject *>(this)},
    };
    request->confirmText = tr_("exportYourData");
    request->cancelButtonText = tr_("cancel");
    request->onCancel = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    request->analyticsName = QStringLiteral("Export Data");
    request->width = desktopDialogWidth();
    m_logExport->forgetFailure();
    QPointer self(this);
    request->confirm = [self] {
        if (!self)
            return;
        // The service refuses a range that ends before it starts; the
        // dialog stays open with the dates to correct.
        const QString order = form_rules::dateOrder(self->m_exportStartDate, self->m_exportEndDate);
        if (!order.isEmpty()) {
            if (auto *presenter = DialogPresenter::instance())
                presenter->showSnackbar(tr_("exportLogRecords"), order, 4000);
            return;
        }
        const qint64 projectId = self->m_targetProject && self->m_targetProject->id ? *self->m_targetProject->id : 0;
        detach(self->m_logExport->run(projectId, self->m_exportStartDate, self->m_exportEndDate),
               "exporting the work logs");
    };
    showCommonDialog(std::move(request));
}

void ProjectPageController::setTargetProject(qint64 projectId)
{
    setTargetProjectTask(projectId); // not awaited
}

void ProjectPageController::createProject()
{
    if (m_createFormKey->busy() || !m_createFormKey->validate())
        return;
    createProjectTask(); // not awaited
}

void ProjectPageController::editProject()
{
    if (m_editFormKey->busy() || !m_editFormKey->validate())
        return;
    editProjectTask(); // not awaited
}

QCoro::Task<void> ProjectPageController::finishProjectTask(qint64 projectId)
{
    RecordPtr<Project> project = m_projectController ? m_projectController->findProject(projectId) : nullptr;
    if (!project)
        co_return;
    project->status = ProjectStatus::passive;
    m_projectController->projectsModel()->refresh(project.get());
    QPointer self(this);
    QPointer projects(m_projectController);
    const ApiResult<RecordPtr<Project>> outcome = co_await m_projectController->updateProject(project);
    if (!self || !projects)
        co_return;
    if (!outcome.ok()) {
        // Refused: the card stays as the list has it.
        project->status = ProjectStatus::active;
        projects->projectsModel()->refresh(project.get());
    }
}

void ProjectPageController::openCreate()
{
    if (!clients().empty()) {
        Router::instance().push(QStringLiteral("/create_project"));
        return;
    }
    // Every project belongs to a client: offer to create one first.
    MessageDialogOptions options;
    options.confirmButtonText = tr_("createClient");
    options.toRouteOnConfirm = QStringLiteral("/create_client");
    options.width = desktopDialogWidth();
    showMessageDialog(tr_("clientNeededBodyProject"), tr_("clientNeededTitle"), std::move(options));
}

void ProjectPageController::openDetail(qint64 projectId)
{
    Router::instance().push(QStringLiteral("/project_detail"), projectParameter(projectId));
}

void ProjectPageController::openEdit(qint64 projectId)
{
    Router::instance().push(QStringLiteral("/edit_project"), projectParameter(projectId));
}

void ProjectPageController::goBack()
{
    // An edit form with changes that are not stored asks before it goes.
    if (Router::instance().currentPath() == QLatin1String("/edit_project") && m_editFormKey->hasChanges()) {
        askDiscardChanges(this, [] { Router::instance().back(); });
        return;
    }
    Router::instance().back();
}

void ProjectPageController::backToDashboard()
{
    Router::instance().replaceAll(kDashboard);
}

void ProjectPageController::backToList()
{
    Router::instance().pushUntil(kProjectList, kDashboard);
}

void ProjectPageController::askDelete(qint64 projectId)
{
    QPointer self(this);
    MessageDialogOptions options;
    options.onCancel = [] {};
    // The dialog closes at once; the card goes when the service confirms.
    options.onConfirm = [self, projectId] {
        if (self && self->m_projectController)
            self->m_projectController->deleteProject(projectId);
    };
    options.width = desktopDialogWidth();
    showMessageDialog(tr_("deleteProjectBody"), tr_("deleteProject"), std::move(options));
}

void ProjectPageController::finishProject(qint64 projectId)
{
    finishProjectTask(projectId); // not awaited
}

void ProjectPageController::askDeleteLog(qint64 logId)
{
    MixpanelHelper::report(QStringLiteral("Delete Log Button Click"));
    QPointer logs(m_logController);
    MessageDialogOptions options;
    options.onCancel = [] {};
    options.onConfirm = [logs, logId] {
        if (logs)
            logs->deleteLog(logId);
    };
    options.width = desktopDialogWidth();
    showMessageDialog(tr_("deleteLogBody"), tr_("deleteLog"), std::move(options));
}

void ProjectPageController::openLog(qint64 logId)
{
    Q_UNUSED(logId)
    qCInfo(lcProjectPage).noquote() << "Go to detail";
}

void ProjectPageController::escape()
{
    if (QuickDialogPresenter::instance().closeTopmost())
        return;
    if (Router::instance().currentPath() == kProjectList)
        backToDashboard();
    else
        goBack();
}

QVariantList ProjectPageController::statusChoices()
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("active")}, {QStringLiteral("value"), QStringLiteral("Active")}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("passive")}, {QStringLiteral("value"), QStringLiteral("Passive")}}};
}

void ProjectPageBinding::dependencies()
{
    Get::lazyPut<ProjectPageController>();
}

} // namespace brivane
