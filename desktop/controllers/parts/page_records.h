#pragma once

#include "app_export.h"
#include "controllers/parts/record_lookup.h"
#include "data_controllers/record_list_model.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "services/api.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace brivane {

class ClientController;
class LogController;
class ProjectController;
class TransactionController;

// The data controllers the client and project pages read, found once when
// a page is made, with what both pages ask of them. A controller that is
// not registered (a test that leaves one out) reads as an empty list.
struct BRIVANE_APP_EXPORT PageRecords {
    ClientController *clients = nullptr;
    ProjectController *projects = nullptr;
    TransactionController *transactions = nullptr;
    LogController *logs = nullptr;

    [[nodiscard]] static PageRecords find();

    [[nodiscard]] const RecordList<Client> &clientList() const;
    [[nodiscard]] const RecordList<Project> &projectList() const;
    [[nodiscard]] RecordListModelBase *clientsModel() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;
    [[nodiscard]] RecordPtr<Client> client(qint64 id) const;
    [[nodiscard]] RecordPtr<Project> project(qint64 id) const;
    [[nodiscard]] static bool exampleMode();

    // The record `lookup` found for `id` (listed, with its full record), or
    // null: not listed, another id asked for meanwhile, or the page gone.
    [[nodiscard]] QCoro::Task<RecordPtr<Client>> lookUpClient(RecordLookup *lookup, qint64 id) const;
    [[nodiscard]] QCoro::Task<RecordPtr<Project>> lookUpProject(RecordLookup *lookup, qint64 id) const;

    // The saves of the forms: each completes with the listed record or why
    // it was not stored (also when the list itself is missing).
    [[nodiscard]] QCoro::Task<ApiResult<RecordPtr<Client>>> saveNew(RecordPtr<Client> client) const;
    [[nodiscard]] QCoro::Task<ApiResult<RecordPtr<Client>>> saveChange(RecordPtr<Client> client) const;
    [[nodiscard]] QCoro::Task<ApiResult<RecordPtr<Project>>> saveNew(RecordPtr<Project> project) const;
    [[nodiscard]] QCoro::Task<ApiResult<RecordPtr<Project>>> saveChange(RecordPtr<Project> project) const;

    // The look-ups of a detail or edit screen over each list.
    [[nodiscard]] RecordLookup *clientLookup(QObject *parent) const;
    [[nodiscard]] RecordLookup *projectLookup(QObject *parent) const;
};

// A translated text of the interface.
[[nodiscard]] QString pageText(const char *key);

// The route parameter naming a record ("client_id", "project_id").
[[nodiscard]] QVariantMap recordParameter(const char *name, qint64 id);

// A card's delete question. The dialog closes at once; `onConfirm` starts
// the removal, and the card goes when the service confirms it.
void askToDelete(const char *bodyKey, const char *titleKey, std::function<void()> onConfirm);
// The same for a listed record: confirmed, `list`'s invokable `remove`
// (deleteClient, deleteProject, deleteLog) starts the removal of `id`.
void askToDelete(const char *bodyKey, const char *titleKey, QObject *list, const char *remove, qint64 id);

} // namespace brivane
