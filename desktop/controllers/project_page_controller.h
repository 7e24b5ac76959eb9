#pragma once

#include "app_export.h"
#include "controllers/parts/form_slot.h"
#include "controllers/parts/log_export_dialog.h"
#include "controllers/parts/page_records.h"
#include "controllers/parts/project_billing.h"
#include "controllers/parts/project_form.h"
#include "controllers/parts/record_status.h"
#include "controllers/search_filter_model.h"
#include "controllers/work_log_export.h"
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

// The project screens' surface: what they bind and call. Each job is a part
// it owns: the list's search (a SearchFilterModel with the card's roles),
// finding the project a detail or edit screen was opened for (RecordLookup),
// the open form (ProjectForm, one per form screen), the export dialog
// (LogExportDialog), the detail's figures, and the data controllers' lists
// (PageRecords). What stays here is the flows that join them and the
// navigation that follows them.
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
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *amountController READ amountController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *notesController READ notesController NOTIFY formChanged)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey NOTIFY formChanged)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey NOTIFY formChanged)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)
    Q_PROPERTY(QDateTime exportStartDate READ exportStartDate WRITE setExportStartDate NOTIFY exportDatesChanged)
    Q_PROPERTY(QDateTime exportEndDate READ exportEndDate WRITE setExportEndDate NOTIFY exportDatesChanged)
    // The running export of the work logs: busy, or why it gave no file.
    Q_PROPERTY(brivane::WorkLogExport *logExport READ logExport CONSTANT)
    // What the detail and edit screens show (Missing: the requested project
    // is not in the list read again for it).
    Q_PROPERTY(brivane::RecordStatus::Value targetStatus READ targetStatus NOTIFY targetStatusChanged)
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
    Q_PROPERTY(brivane::ChoiceInputController *clientChoice READ clientChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *contractChoice READ contractChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *currencyChoice READ currencyChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *statusChoice READ statusChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *startDateChoice READ startDateChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *endDateChoice READ endDateChoice NOTIFY formChanged)
    // The billing rule of the open form, and the drop-downs' items.
    Q_PROPERTY(brivane::ChoiceInputController *roundingModeChoice READ roundingModeChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *roundingMinutesChoice READ roundingMinutesChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *roundingScopeChoice READ roundingScopeChoice NOTIFY formChanged)
    Q_PROPERTY(brivane::ChoiceInputController *billableChoice READ billableChoice NOTIFY formChanged)
    Q_PROPERTY(QVariantList roundingModes READ roundingModes CONSTANT)
    Q_PROPERTY(QVariantList roundingIntervals READ roundingIntervals CONSTANT)
    Q_PROPERTY(QVariantList roundingScopes READ roundingScopes CONSTANT)
    Q_PROPERTY(QVariantList billableChoices READ billableChoices CONSTANT)
    // The project list as the search leaves it, with the card's roles.
    Q_PROPERTY(brivane::SearchFilterModel *filteredProjects READ filteredProjects CONSTANT)
    // The target's work logs and transactions, for the detail's tabs.
    Q_PROPERTY(brivane::SearchFilterModel *projectLogs READ projectLogs CONSTANT)
    Q_PROPERTY(brivane::SearchFilterModel *projectTransactions READ projectTransactions CONSTANT)

public:
    ProjectPageController();

    // A save in flight (the forms' buttons show it).
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString contractType() { return form()->contractType(); }
    Q_INVOKABLE void setContractType(const QString &value);
    [[nodiscard]] RecordPtr<Project> targetProject() const { return m_targetProject; }
    [[nodiscard]] QVariantMap targetProjectData() const;
    [[nodiscard]] std::optional<qint64> targetProjectId() const { return m_lookup->requested(); }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    [[nodiscard]] QStringList statuses() const { return {QStringLiteral("Active"), QStringLiteral("Passive")}; }

    // The open form's inputs, choices and rules (see openForm).
    [[nodiscard]] TextInputController *nameController() { return form()->name(); }
    [[nodiscard]] TextInputController *amountController() { return form()->amount(); }
    [[nodiscard]] TextInputController *notesController() { return form()->notes(); }
    [[nodiscard]] FormKey *createFormKey() { return form()->createKey(); }
    [[nodiscard]] FormKey *editFormKey() { return form()->editKey(); }

    // Where a saved edit form returns to: the route under it when the
    // project was opened, and the client it belongs to.
    [[nodiscard]] std::optional<QString> previousRoute() const { return m_previousRoute; }
    [[nodiscard]] QMap<QString, QString> routeParameters() const { return m_routeParameters; }

    // The open form, or none: a form screen opens it when it is made and
    // closes it when it goes, by its route's key.
    [[nodiscard]] ProjectForm *openedForm() const { return m_form.current(); }
    Q_INVOKABLE void openForm(quint64 routeKey);
    Q_INVOKABLE void closeForm(quint64 routeKey);

    [[nodiscard]] const RecordList<Project> &projects() const { return m_records.projectList(); }
    [[nodiscard]] const RecordList<Client> &clients() const { return m_records.clientList(); }
    [[nodiscard]] RecordListModelBase *projectsModel() const { return m_records.projectsModel(); }
    [[nodiscard]] RecordListModelBase *clientsModel() const { return m_records.clientsModel(); }

    // The form choices; only the form's controls write them.
    [[nodiscard]] std::optional<QDateTime> selectedStartDate() { return form()->startDate(); }
    [[nodiscard]] std::optional<QDateTime> selectedEndDate() { return form()->endDate(); }
    [[nodiscard]] std::optional<QString> selectedCurrencySymbol() { return form()->currencySymbol(); }
    [[nodiscard]] std::optional<qint64> selectedClientId() { return form()->clientId(); }
    // Each writes the choice the form shows, which writes the selection.
    Q_INVOKABLE void setSelectedStartDate(const QDateTime &date) { startDateChoice()->setValue(date); }
    Q_INVOKABLE void setSelectedEndDate(const QDateTime &date) { endDateChoice()->setValue(date); }
    Q_INVOKABLE void setSelectedCurrencySymbol(const QString &symbol) { currencyChoice()->setValue(symbol); }
    Q_INVOKABLE void setSelectedClientId(qint64 id) { clientChoice()->setValue(id); }
    // The edit form's status choice; the target keeps its stored status
    // until the form is saved.
    Q_INVOKABLE void setTargetStatus(const QString &status) { statusChoice()->setValue(status); }

    [[nodiscard]] QDateTime exportStartDate() const { return m_exportDialog->startDate(); }
    [[nodiscard]] QDateTime exportEndDate() const { return m_exportDialog->endDate(); }
    void setExportStartDate(const QDateTime &date) { m_exportDialog->setStartDate(date); }
    void setExportEndDate(const QDateTime &date) { m_exportDialog->setEndDate(date); }

    [[nodiscard]] RecordStatus::Value targetStatus() const { return m_lookup->status(); }
    [[nodiscard]] bool exportVisible() const { return m_tabIndex == 1; }
    [[nodiscard]] WorkLogExport *logExport() const { return m_exportDialog->logExport(); }
    [[nodiscard]] QVariantMap figures() const;
    [[nodiscard]] QString totalMinutes() const;
    [[nodiscard]] QString last7DaysMinutes() const;
    [[nodiscard]] QVariantList clientChoices() const;
    // The drop-down items: translation key and the value saved.
    [[nodiscard]] static QVariantList contractTypes();
    [[nodiscard]] static QVariantList statusChoices();
    [[nodiscard]] TextInputController *searchInput() const { return m_search; }
    [[nodiscard]] ChoiceInputController *clientChoice() { return form()->clientChoice(); }
    [[nodiscard]] ChoiceInputController *contractChoice() { return form()->contractChoice(); }
    [[nodiscard]] ChoiceInputController *currencyChoice() { return form()->currencyChoice(); }
    [[nodiscard]] ChoiceInputController *statusChoice() { return form()->statusChoice(); }
    [[nodiscard]] ChoiceInputController *startDateChoice() { return form()->startDateChoice(); }
    [[nodiscard]] ChoiceInputController *endDateChoice() { return form()->endDateChoice(); }
    [[nodiscard]] ChoiceInputController *roundingModeChoice() { return form()->roundingModeChoice(); }
    [[nodiscard]] ChoiceInputController *roundingMinutesChoice() { return form()->roundingMinutesChoice(); }
    [[nodiscard]] ChoiceInputController *roundingScopeChoice() { return form()->roundingScopeChoice(); }
    [[nodiscard]] ChoiceInputController *billableChoice() { return form()->billableChoice(); }
    [[nodiscard]] static QVariantList roundingModes() { return project_billing::roundingModes(); }
    [[nodiscard]] static QVariantList roundingIntervals() { return project_billing::roundingIntervals(); }
    [[nodiscard]] static QVariantList roundingScopes() { return project_billing::roundingScopes(); }
    [[nodiscard]] static QVariantList billableChoices() { return project_billing::billableChoices(); }
    [[nodiscard]] SearchFilterModel *filteredProjects() const { return m_filteredProjects; }
    [[nodiscard]] SearchFilterModel *projectLogs() const { return m_projectLogs; }
    [[nodiscard]] SearchFilterModel *projectTransactions() const { return m_projectTransactions; }

    // An id that is not listed leaves the target as it was; once the list
    // has been read again without it, the screens say it no longer exists.
    QCoro::Task<void> setTargetProjectTask(qint64 projectId);
    // Called after the create form validated.
    QCoro::Task<void> createProjectTask();
    // Called after the edit form validated.
    QCoro::Task<void> editProjectTask();
    // Opens the export dialog for the target project's work logs.
    Q_INVOKABLE void exportDataLogDate();
    // The shown project's time and money report.
    Q_INVOKABLE void openReport();

    // The amount input as a number in the interface language's form;
    // anything else (refused by the form's rule) counts as empty.
    [[nodiscard]] static std::optional<double> readAmount(const QString &text)
    {
        return ProjectForm::readAmount(text);
    }

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void setTargetProject(qint64 projectId);
    Q_INVOKABLE void createProject();
    Q_INVOKABLE void editProject();
    // Finish on a card: the project turns Passive (back to Active when the
    // service refuses).
    QCoro::Task<void> finishProjectTask(qint64 projectId);

    // The cards' buttons: delete (asks first), finish, delete a work log.
    Q_INVOKABLE void askDelete(qint64 projectId);
    Q_INVOKABLE void finishProject(qint64 projectId);
    Q_INVOKABLE void askDeleteLog(qint64 logId);
    // A log's billable mark turned over: billable becomes not billable and
    // back. A log whose mark equals its project's default follows the
    // project again (a later change of the default moves it too). The
    // outcome is the caller's; a failure is also told in a dialog.
    QCoro::Task<ApiResult<LogBilling>> toggleLogBillableTask(qint64 logId);
    Q_INVOKABLE void toggleLogBillable(qint64 logId);

    // Navigation of the project screens. Without a client to give it, the
    // create form is not opened: a dialog offers to create a client first.
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void openDetail(qint64 projectId);
    // The edit screen of a listed project, over the current one.
    Q_INVOKABLE void openEdit(qint64 projectId);
    // An edit form with changes that are not stored asks before it goes.
    Q_INVOKABLE void goBack();
    // The list's back arrow: the dashboard alone.
    Q_INVOKABLE void backToDashboard();
    Q_INVOKABLE void backToList();
    // A tap on a work log: nothing to open yet, only noted.
    Q_INVOKABLE void openLog(qint64 logId);
    // Escape: closes the open dialog, else leaves the screen as its back
    // arrow does.
    Q_INVOKABLE void escape();
    // A detail screen opened afresh shows its first tab.
    Q_INVOKABLE void detailOpened() { setTabIndex(0); }

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void contractTypeChanged(const QString &contractType);
    void targetProjectChanged();
    void tabIndexChanged(int index);
    void exportDatesChanged();
    void targetStatusChanged();
    void figuresChanged();
    void clientChoicesChanged();
    void formChanged();

private:
    void setIsLoading(bool loading);
    void setTargetProjectRecord(RecordPtr<Project> project);
    void fillEditForm();
    void onProjectsChanged();
    void setRequestedId(qint64 projectId);
    [[nodiscard]] ProjectForm *form() { return m_form.get(); }

    PageRecords m_records;
    RecordLookup *m_lookup;
    FormSlot<ProjectForm> m_form;
    LogExportDialog *m_exportDialog;
    RecordPtr<Project> m_targetProject;
    std::optional<QString> m_previousRoute;
    QMap<QString, QString> m_routeParameters;
    int m_tabIndex = 0;
    bool m_isLoading = false;
    TextInputController *m_search;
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
