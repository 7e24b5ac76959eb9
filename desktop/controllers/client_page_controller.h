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
#include <QMap>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

class ClientController;
class ProjectController;

// The client screens' state: the four inputs shared by the create and edit
// forms, the client shown (the target), a busy flag, and the create and edit
// flows with the navigation that follows them.
class BRIVANE_APP_EXPORT ClientPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ClientPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap targetClient READ targetClientData NOTIFY targetClientChanged)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *notesController READ notesController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *phoneController READ phoneController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *emailController READ emailController CONSTANT)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey CONSTANT)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)

public:
    ClientPageController();

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] RecordPtr<Client> targetClient() const { return m_targetClient; }
    [[nodiscard]] QVariantMap targetClientData() const;
    [[nodiscard]] std::optional<QString> previousRoute() const { return m_previousRoute; }
    [[nodiscard]] QMap<QString, QString> routeParameters() const { return m_routeParameters; }

    [[nodiscard]] TextInputController *nameController() const { return m_name; }
    [[nodiscard]] TextInputController *notesController() const { return m_notes; }
    [[nodiscard]] TextInputController *phoneController() const { return m_phone; }
    [[nodiscard]] TextInputController *emailController() const { return m_email; }
    [[nodiscard]] FormKey *createFormKey() const { return m_createFormKey; }
    [[nodiscard]] FormKey *editFormKey() const { return m_editFormKey; }

    [[nodiscard]] const RecordList<Client> &clients() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] RecordListModelBase *clientsModel() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;
    // The target client's projects, in the order of the project list.
    [[nodiscard]] RecordList<Project> clientProjects() const;

    Q_INVOKABLE void clearInputs();
    // Makes the listed client with this id the target (fetching its full
    // record once) and fills the inputs from it. An id that is not listed
    // changes nothing.
    QCoro::Task<void> setTargetClientTask(qint64 clientId);
    // Called after the create form validated.
    QCoro::Task<void> createClientTask();
    // Called after the edit form validated; writes the inputs into the
    // target client itself.
    QCoro::Task<void> editClientTask();

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void setTargetClient(qint64 clientId);
    Q_INVOKABLE void createClient();
    Q_INVOKABLE void editClient();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void targetClientChanged();

private:
    void setIsLoading(bool loading);
    void setTargetClientRecord(RecordPtr<Client> client);

    ProjectController *m_projectController = nullptr;
    ClientController *m_clientController = nullptr;
    FormKey *m_createFormKey;
    FormKey *m_editFormKey;
    bool m_isLoading = false;
    TextInputController *m_name;
    TextInputController *m_notes;
    TextInputController *m_phone;
    TextInputController *m_email;
    std::optional<QString> m_previousRoute;
    QMap<QString, QString> m_routeParameters;
    RecordPtr<Client> m_targetClient;
};

// ClientPageController, without the permanent mark: at start-up it belongs
// to no route and stays; the client routes register it again and keep it.
class BRIVANE_APP_EXPORT ClientPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
