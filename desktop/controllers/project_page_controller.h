#pragma once

#include "app_export.h"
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
class ProjectController;

// The project screens' state: the form inputs and choices, the project
// shown (the target), the detail tab, the create and edit flows with their
// navigation, and the export of one project's work logs.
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
    Q_INVOKABLE void setSelectedStartDate(const QDateTime &date) { m_selectedStartDate = date; }
    Q_INVOKABLE void setSelectedEndDate(const QDateTime &date) { m_selectedEndDate = date; }
    Q_INVOKABLE void setSelectedCurrencySymbol(const QString &symbol) { m_selectedCurrencySymbol = symbol; }
    Q_INVOKABLE void setSelectedClientId(qint64 id) { m_selectedClientId = id; }
    // The edit form's status choice writes into the target at once.
    Q_INVOKABLE void setTargetStatus(const QString &status);

    [[nodiscard]] QDateTime exportStartDate() const { return m_exportStartDate; }
    [[nodiscard]] QDateTime exportEndDate() const { return m_exportEndDate; }
    void setExportStartDate(const QDateTime &date);
    void setExportEndDate(const QDateTime &date);

    QCoro::Task<void> setTargetProjectTask(qint64 projectId);
    // Called after the create form validated.
    QCoro::Task<void> createProjectTask();
    // Called after the edit form validated.
    QCoro::Task<void> editProjectTask();
    // Opens the export dialog for the target project's work logs.
    Q_INVOKABLE void exportDataLogDate();

    // The amount input as a number: plain decimal text, or the edit form's
    // pre-filled display text with a currency code in front ("USD30.00").
    // Anything else counts as empty.
    [[nodiscard]] static std::optional<double> readAmount(const QString &text);

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void setTargetProject(qint64 projectId);
    Q_INVOKABLE void createProject();
    Q_INVOKABLE void editProject();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void contractTypeChanged(const QString &contractType);
    void targetProjectChanged();
    void tabIndexChanged(int index);
    void exportDatesChanged();

private:
    void setIsLoading(bool loading);
    void setTargetProjectRecord(RecordPtr<Project> project);
    void forgetFormChoices();
    void onRouteStackChanged();
    static QCoro::Task<void> confirmExport(qint64 projectId, QDateTime start, QDateTime end);

    ProjectController *m_projectController = nullptr;
    ClientController *m_clientController = nullptr;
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
    QString m_contractType = QStringLiteral("Hourly");
    RecordPtr<Project> m_targetProject;
    std::optional<qint64> m_targetProjectId;
    std::optional<QString> m_previousRoute;
    QMap<QString, QString> m_routeParameters;
    int m_tabIndex = 0;
    bool m_isLoading = false;
    quint64 m_formRouteKey = 0;
};

// ProjectPageController, built at its first lookup within the project
// routes and "/create_log", removed with the route that registered it.
class BRIVANE_APP_EXPORT ProjectPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
