#pragma once

#include "data_controllers/record_list_controller.h"
#include "model/project/project.h"

#include <QCoroTask>

namespace brivane {

using ProjectListModel = RecordListModel<Project>;

// The one in-memory list of the user's projects, Active ones before Passive
// ones (keeping the order inside each group). It follows the session's
// owner like every list, and is also read again when a new record of the
// signed-in user arrives. A project deleted on the service takes its
// transactions with it, so that list is read again.
class ProjectController : public RecordListController<Project, int>
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)

public:
    explicit ProjectController(QObject *parent = nullptr);

    [[nodiscard]] const RecordList<Project> &projects() const { return items(); }
    [[nodiscard]] ProjectListModel *projectsModel() const { return model(); }
    [[nodiscard]] RecordPtr<Project> findProject(qint64 id) const { return findById(id); }

    void orderProjects() { order(); }
    QCoro::Task<void> setProjects() { return load(); }
    void setExampleProjects() { showSamples(); }
    QCoro::Task<void> getProjectDetail(qint64 id) { return fetchDetail(id); }
    // Each save completes with the listed project or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<Project>>> createProject(RecordPtr<Project> project);
    QCoro::Task<ApiResult<RecordPtr<Project>>> updateProject(RecordPtr<Project> project)
    {
        return updateRecord(std::move(project));
    }
    // Completes with whether the project went, or why it stays.
    QCoro::Task<ApiResult<bool>> deleteProject(RecordPtr<Project> project)
    {
        return removeRecord(std::move(project));
    }
    // The screens' delete buttons.
    Q_INVOKABLE void deleteProject(qint64 id) { removeListed(id, "deleting a project"); }

    [[nodiscard]] static RecordList<Project> sampleProjects();

protected:
    QCoro::Task<ApiResult<RecordList<Project>>> fetchAll() override { return api().getProjects(); }
    QCoro::Task<ApiResult<RecordPtr<Project>>> fetchOne(qint64 id) override
    {
        return api().getProject(QString::number(id));
    }
    QCoro::Task<ApiResult<RecordPtr<Project>>> storeNew(const Project &p) override { return api().createProject(p); }
    QCoro::Task<ApiResult<RecordPtr<Project>>> storeChange(const Project &p) override
    {
        return api().updateProject(p);
    }
    QCoro::Task<ApiResult<bool>> erase(const Project &p) override { return api().deleteProject(p); }
    [[nodiscard]] RecordList<Project> sampleRecords() const override { return sampleProjects(); }
    [[nodiscard]] std::optional<RecordKind> storedKind() const override { return RecordKind::Project; }
    // The service answers the amounts as text.
    [[nodiscard]] QJsonObject shownJson(const Project &p) const override;
    // 0 for Active (and a project without status), 1 for Passive.
    [[nodiscard]] int orderKey(const RecordPtr<Project> &p) const override
    {
        return p && p->status == ProjectStatus::passive ? 1 : 0;
    }
    // A project made in example mode has no client name of its own.
    void prepareExampleRecord(Project &project) const override { project.clientName = QStringLiteral("Test Client"); }
    QCoro::Task<void> afterExampleRemoval() override;
    QCoro::Task<void> afterServiceRemoval() override;
};

} // namespace brivane
