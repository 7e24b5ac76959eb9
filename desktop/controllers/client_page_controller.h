#pragma once

#include "app_export.h"
#include "controllers/parts/client_form.h"
#include "controllers/parts/form_slot.h"
#include "controllers/parts/page_records.h"
#include "controllers/parts/record_status.h"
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
#include <QMap>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

class ClientListFilter;

// The client screens' surface: what they bind and call. Each job is a part
// it owns: the list's search (ClientListFilter), finding the client a
// detail or edit screen was opened for (RecordLookup), the open form
// (ClientForm, one per form screen), and the data controllers' lists
// (PageRecords). What stays here is the flows that join them: create, edit,
// delete and the navigation that follows them.
class BRIVANE_APP_EXPORT ClientPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ClientPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap targetClient READ targetClientData NOTIFY targetClientChanged)
    // What the detail and edit screens show (Missing: the requested client
    // is not in the list read again for it).
    Q_PROPERTY(brivane::RecordStatus::Value targetStatus READ targetStatus NOTIFY targetStatusChanged)
    Q_PROPERTY(bool optionsSheetOpen READ optionsSheetOpen NOTIFY optionsSheetOpenChanged)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *notesController READ notesController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *phoneController READ phoneController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *emailController READ emailController NOTIFY formChanged)
    Q_PROPERTY(brivane::TextInputController *searchInput READ searchInput CONSTANT)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey NOTIFY formChanged)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey NOTIFY formChanged)
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)
    // The client list as the search leaves it, with "initials" and
    // "projectCount" per row.
    Q_PROPERTY(brivane::SearchFilterModel *filteredClients READ filteredClients CONSTANT)
    // The target client's projects, with the project card's roles.
    Q_PROPERTY(brivane::SearchFilterModel *clientProjectsModel READ clientProjectsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clientTransactions READ clientTransactionsModel CONSTANT)

public:
    ClientPageController();

    // The client the detail and edit screens show.
    [[nodiscard]] RecordPtr<Client> targetClient() const { return m_targetClient; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QVariantMap targetClientData() const;
    [[nodiscard]] RecordStatus::Value targetStatus() const;
    [[nodiscard]] bool optionsSheetOpen() const { return m_optionsSheetOpen; }
    [[nodiscard]] std::optional<QString> previousRoute() const { return m_previousRoute; }
    [[nodiscard]] QMap<QString, QString> routeParameters() const { return m_routeParameters; }

    // The open form's inputs and rules (see openForm).
    [[nodiscard]] TextInputController *nameController() { return form()->name(); }
    [[nodiscard]] TextInputController *notesController() { return form()->notes(); }
    [[nodiscard]] TextInputController *phoneController() { return form()->phone(); }
    [[nodiscard]] TextInputController *emailController() { return form()->email(); }
    [[nodiscard]] TextInputController *searchInput() const { return m_search; }
    [[nodiscard]] FormKey *createFormKey() { return form()->createKey(); }
    [[nodiscard]] FormKey *editFormKey() { return form()->editKey(); }
    // The open form, or none: a form screen opens it when it is made and
    // closes it when it goes, by its route's key.
    [[nodiscard]] ClientForm *openedForm() const { return m_form.current(); }
    Q_INVOKABLE void openForm(quint64 routeKey);
    Q_INVOKABLE void closeForm(quint64 routeKey);

    [[nodiscard]] const RecordList<Client> &clients() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] RecordListModelBase *clientsModel() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;
    [[nodiscard]] SearchFilterModel *filteredClients() const;
    [[nodiscard]] SearchFilterModel *clientProjectsModel() const { return m_clientProjects; }
    [[nodiscard]] RecordListModelBase *clientTransactionsModel() const;
    // The target client's projects, in the order of the project list.
    [[nodiscard]] RecordList<Project> clientProjects() const;
    // How many listed projects belong to the client with this id.
    [[nodiscard]] int projectCountOf(qint64 clientId) const;

    Q_INVOKABLE void clearInputs();
    // Makes the listed client with this id the target (fetching its full
    // record once) and fills the inputs from it. An id that is not listed
    // leaves the target and the inputs as they were; once the list has been
    // read again without it, the screens say the client no longer exists.
    QCoro::Task<void> setTargetClientTask(qint64 clientId);
    // Called after the create form validated. On a refusal the form stays
    // with what was typed (the REST client has shown the service's message).
    QCoro::Task<void> createClientTask();
    // Called after the edit form validated; writes the inputs into the
    // target client itself.
    QCoro::Task<void> editClientTask();
    // The options sheet's delete: the target goes, then the detail screen.
    QCoro::Task<void> deleteTargetTask();

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void setTargetClient(qint64 clientId);
    // The submit buttons: validate their form, refuse while a save is in
    // flight, then start the flow.
    Q_INVOKABLE void createClient();
    Q_INVOKABLE void editClient();

    // Navigation of the client screens: each pushes its screen over the
    // current one (the detail and edit screens with the client's id).
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void openDetail(qint64 clientId);
    Q_INVOKABLE void openEdit(qint64 clientId);
    // Leaves the screen; an edit form with unsaved changes asks first, and
    // leaving it puts the stored values back into the inputs.
    Q_INVOKABLE void goBack();
    // Whether the edit form's inputs differ from the stored client.
    [[nodiscard]] bool editChanged() const;
    // The detail screen's back arrow: the inputs are emptied first.
    Q_INVOKABLE void leaveDetail();
    // The way out of a screen whose client no longer exists.
    Q_INVOKABLE void backToList();
    // A card's delete button (and Delete on a focused card): asks first.
    Q_INVOKABLE void askDelete(qint64 clientId);
    Q_INVOKABLE void openOptions();
    Q_INVOKABLE void closeOptions();
    Q_INVOKABLE void editFromOptions();
    Q_INVOKABLE void deleteFromOptions();
    // The client's time and money report.
    Q_INVOKABLE void reportFromOptions();
    // Escape: closes the options sheet or the open dialog, else leaves the
    // screen as its back arrow does.
    Q_INVOKABLE void escape();
    // The detail screen is gone: its options sheet with it.
    Q_INVOKABLE void detailClosed() { setOptionsSheetOpen(false); }
    // The transactions tab: fills the per-client list for the target.
    Q_INVOKABLE void loadTransactions();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void targetClientChanged();
    void targetStatusChanged();
    void optionsSheetOpenChanged();
    void formChanged();

private:
    void setIsLoading(bool loading);
    void setTargetClientRecord(RecordPtr<Client> client);
    void setOptionsSheetOpen(bool open);
    // The session's owner changed: nothing typed, searched or opened for one
    // account stays for the next one.
    void forgetSession();
    void fillInputsFromTarget();
    void leaveEdit();
    [[nodiscard]] ClientForm *form() { return m_form.get(); }

    PageRecords m_records;
    RecordLookup *m_lookup;
    FormSlot<ClientForm> m_form;
    bool m_isLoading = false;
    TextInputController *m_search;
    ClientListFilter *m_filteredClients;
    SearchFilterModel *m_clientProjects;
    std::optional<QString> m_previousRoute;
    QMap<QString, QString> m_routeParameters;
    RecordPtr<Client> m_targetClient;
    bool m_optionsSheetOpen = false;
};

// ClientPageController, without the permanent mark: at start-up it belongs
// to no route and stays; the client routes register it again and keep it.
class BRIVANE_APP_EXPORT ClientPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
