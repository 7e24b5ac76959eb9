#pragma once

#include "app_export.h"
#include "controllers/work_log_export.h"
#include "controllers/search_filter_model.h"
#include "data_controllers/record_list_model.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

class ClientController;
class LogController;
class ProjectController;
class TransactionController;

// The project screens' state: the form inputs and choices, the project
// shown (the target), the detail tab, the create and edit flows with their
// navigation, the export of one project's work logs, and the figures and
// lists the project screens show. Every rule of those screens lives here.
class BRIVANE_APP_EXPORT ProjectPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ProjectPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString contractType READ contractType WRITE setContractType NOTIFY contractTypeChanged)
    Q_PROPERTY(QVariantMap targetProject READ targetProjectData NOTIFY targetProjectChanged)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *amountController READ amountController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *notesController READ notesController CONSTANT)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey CONSTANT)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)
    Q_PROPERTY(QDateTime exportStartDate READ exportStartDate WRITE setExportStartDate NOTIFY exportDatesChanged)
    Q_PROPERTY(QDateTime exportEndDate READ exportEndDate WRITE setExportEndDate NOTIFY exportDatesChanged)
    // The running export of the work logs: busy, or why it gave no file.
    Q_PROPERTY(brivane::WorkLogExport *logExport READ logExport CONSTANT)
    // "loading", "ready" or "missing" (the requested project is not in the
    // loaded list) for the detail and edit screens.
    Q_PROPERTY(QString targetStatus READ targetStatus NOTIFY targetStatusChanged)
    // The export button is shown exactly while the logs tab is.
    Q_PROPERTY(bool exportVisible READ exportVisible NOTIFY tabIndexChanged)
    // Hours logged on the target and what they earned (hourly) or the
    // effective hourly rate so far (fixed budget).
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(QString totalMinutes READ totalMinutes NOTIFY figuresChanged)
    Q_PROPERTY(QString last7DaysMinutes READ last7DaysMinutes NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList clientChoices READ clientChoices NOTIFY clientChoicesChanged)
    Q_PROPERTY(QVariantList contractTypes READ contractTypes CONSTANT)
    Q_PROPERTY(QVariantList statusChoices READ statusChoices CONSTANT)
    Q_PROPERTY(brivane::TextInputController *searchInput READ searchInput CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *clientChoice READ clientChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *contractChoice READ contractChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *currencyChoice READ currencyChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *statusChoice READ statusChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *startDateChoice READ startDateChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *endDateChoice READ endDateChoice CONSTANT)
    // The project list as the search leaves it, with the card's roles.
    Q_PROPERTY(brivane::SearchFilterModel *filteredProjects READ filteredProjects CONSTANT)
    Q_PROPERTY(brivane::SearchFilterModel *projectLogs READ projectLogs CONSTANT)
    Q_PROPERTY(brivane::SearchFilterModel *projectTransactions READ projectTransactions CONSTANT)

public:
    ProjectPageController();

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString contractType() const { return m_contractType; }
    Q_INVOKABLE void setContractType(const QString &value);
    [[nodiscard]] RecordPtr<Project> targetProject() const { return m_targetProject; }
    [[nodiscard]] QVariantMap targetProjectData() const;
    [[nodiscard]] std::optional<qint64> targetProjectId() const { return m_targetProjectId; }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    [[nodiscard]] QStringList statuses() const { return {QStringLiteral("Active"), QStringLiteral("Passive")}; }
    [[nodiscard]] std::optional<QString> previousRoute() const { return m_previousRoute; }
    [[nodiscard]] QMap<QString, QString> routeParameters() const { return m_routeParameters; }

    [[nodiscard]] TextInputController *nameController() const { return m_name; }
    [[nodiscard]] TextInputController *amountController() const { return m_amount; }
    [[nodiscard]] TextInputController *notesController() const { return m_notes; }
    [[nodiscard]] FormKey *createFormKey() const { return m_createFormKey; }
    [[nodiscard]] FormKey *editFormKey() const { return m_editFormKey; }

    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] const RecordList<Client> &clients() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;
    [[nodiscard]] RecordListModelBase *clientsModel() const;

    // The form choices; only the form's controls write them.
    [[nodiscard]] std::optional<QDateTime> selectedStartDate() const { return m_selectedStartDate; }
    [[nodiscard]] std::optional<QDateTime> selectedEndDate() const { return m_selectedEndDate; }
    [[nodiscard]] std::optional<QString> selectedCurrencySymbol() const { return m_selectedCurrencySymbol; }
    [[nodiscard]] std::optional<qint64> selectedClientId() const { return m_selectedClientId; }
    // Each writes the choice the form shows, which writes the selection.
    Q_INVOKABLE void setSelectedStartDate(const QDateTime &date) { m_startDateChoice->setValue(date); }
    Q_INVOKABLE void setSelectedEndDate(const QDateTime &date) { m_endDateChoice->setValue(date); }
    Q_INVOKABLE void setSelectedCurrencySymbol(const QString &symbol) { m_currencyChoice->setValue(symbol); }
    Q_INVOKABLE void setSelectedClientId(qint64 id) { m_clientChoice->setValue(id); }
    // The edit form's status choice; the target keeps its stored status
    // until the form is saved.
    Q_INVOKABLE void setTargetStatus(const QString &status);

    [[nodiscard]] QDateTime exportStartDate() const { return m_exportStartDate; }
    [[nodiscard]] QDateTime exportEndDate() const { return m_exportEndDate; }
    void setExportStartDate(const QDateTime &date);
    void setExportEndDate(const QDateTime &date);

    [[nodiscard]] QString targetStatus() const;
    [[nodiscard]] bool exportVisible() const { return m_tabIndex == 1; }
    [[nodiscard]] WorkLogExport *logExport() const { return m_logExport; }
    [[nodiscard]] QVariantMap figures() const;
    [[nodiscard]] QString totalMinutes() const;
    [[nodiscard]] QString last7DaysMinutes() const;
    [[nodiscard]] QVariantList clientChoices() const;
    // The drop-down items: translation key and the value saved.
    [[nodiscard]] static QVariantList contractTypes();
    [[nodiscard]] static QVariantList statusChoices();
    [[nodiscard]] TextInputController *searchInput() const { return m_search; }
    [[nodiscard]] ChoiceInputController *clientChoice() const { return m_clientChoice; }
    [[nodiscard]] ChoiceInputController *contractChoice() const { return m_contractChoice; }
    [[nodiscard]] ChoiceInputController *currencyChoice() const { return m_currencyChoice; }
    [[nodiscard]] ChoiceInputController *statusChoice() const { return m_statusChoice; }
    [[nodiscard]] ChoiceInputController *startDateChoice() const { return m_startDateChoice; }
    [[nodiscard]] ChoiceInputController *endDateChoice() const { return m_endDateChoice; }
    [[nodiscard]] SearchFilterModel *filteredProjects() const { return m_filteredProjects; }
    [[nodiscard]] SearchFilterModel *projectLogs() const { return m_projectLogs; }
    [[nodiscard]] SearchFilterModel *projectTransactions() const { return m_projectTransactions; }

    // The project card's roles ("initials", "clientNameText", "amountLine",
    // "amountKindKey") on a view over the project list.
    static void addCardRoles(SearchFilterModel *model, ProjectController *projects);

    // An id that is not listed leaves the target as it was; once the list
    // has been read again without it, the screens say it no longer exists.
    QCoro::Task<void> setTargetProjectTask(qint64 projectId);
    // Called after the create form validated.
    QCoro::Task<void> createProjectTask();
    // Called after the edit form validated.
    QCoro::Task<void> editProjectTask();
    // Opens the export dialog for the target project's work logs.
    Q_INVOKABLE void exportDataLogDate();

    // The amount input as a number in the interface language's form;
    // anything else (refused by the form's rule) counts as empty.
    [[nodiscard]] static std::optional<double> readAmount(const QString &text);

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void setTargetProject(qint64 projectId);
    Q_INVOKABLE void createProject();
    Q_INVOKABLE void editProject();
    // Finish on a card: the project turns Passive (back to Active when the
    // service refuses).
    QCoro::Task<void> finishProjectTask(qint64 projectId);

    // Navigation of the project screens.
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void openDetail(qint64 projectId);
    Q_INVOKABLE void openEdit(qint64 projectId);
    Q_INVOKABLE void goBack();
    // The list's back arrow: the dashboard alone.
    Q_INVOKABLE void backToDashboard();
    Q_INVOKABLE void backToList();
    Q_INVOKABLE void askDelete(qint64 projectId);
    Q_INVOKABLE void finishProject(qint64 projectId);
    Q_INVOKABLE void askDeleteLog(qint64 logId);
    // A tap on a work log: nothing to open yet, only noted.
    Q_INVOKABLE void openLog(qint64 logId);
    // Escape: closes the open dialog, else leaves the screen as its back
    // arrow does.
    Q_INVOKABLE void escape();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void contractTypeChanged(const QString &contractType);
    void targetProjectChanged();
    void tabIndexChanged(int index);
    void exportDatesChanged();
    void targetStatusChanged();
    void figuresChanged();
    void clientChoicesChanged();

private:
    void setIsLoading(bool loading);
    void setTargetProjectRecord(RecordPtr<Project> project);
    void forgetFormChoices();
    void onRouteStackChanged();
    void fillEditForm();
    bool amountAccepted() const;
    void onChoiceChanged();
    void onProjectsChanged();
    void emitStatusIfChanged();
    void setRequestedId(qint64 projectId);
    [[nodiscard]] bool exampleMode() const;
    [[nodiscard]] qint64 loggedSeconds() const;

    ProjectController *m_projectController = nullptr;
    ClientController *m_clientController = nullptr;
    LogController *m_logController = nullptr;
    TransactionController *m_transactionController = nullptr;
    FormKey *m_createFormKey;
    FormKey *m_editFormKey;
    TextInputController *m_name;
    TextInputController *m_amount;
    TextInputController *m_notes;
    std::optional<QDateTime> m_selectedStartDate;
    std::optional<QDateTime> m_selectedEndDate;
    std::optional<QString> m_selectedCurrencySymbol;
    std::optional<qint64> m_selectedClientId;
    QDateTime m_exportStartDate;
    QDateTime m_exportEndDate;
    WorkLogExport *m_logExport = new WorkLogExport(this);
    QString m_contractType = QStringLiteral("Hourly");
    RecordPtr<Project> m_targetProject;
    std::optional<qint64> m_targetProjectId;
    std::optional<QString> m_previousRoute;
    QMap<QString, QString> m_routeParameters;
    int m_tabIndex = 0;
    bool m_isLoading = false;
    quint64 m_formRouteKey = 0;
    quint64 m_editFilledKey = 0;
    quint64 m_detailRouteKey = 0;
    bool m_lookupDone = false;
    QString m_lastStatus;
    TextInputController *m_search;
    ChoiceInputController *m_clientChoice;
    ChoiceInputController *m_contractChoice;
    ChoiceInputController *m_currencyChoice;
    ChoiceInputController *m_statusChoice;
    ChoiceInputController *m_startDateChoice;
    ChoiceInputController *m_endDateChoice;
    SearchFilterModel *m_filteredProjects;
    SearchFilterModel *m_projectLogs;
    SearchFilterModel *m_projectTransactions;
};

// ProjectPageController, built at its first lookup within the project
// routes and "/create_log", removed with the route that registered it.
class BRIVANE_APP_EXPORT ProjectPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
