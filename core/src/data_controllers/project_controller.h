#pragma once

#include "data_controllers/record_list_model.h"
#include "model/project/project.h"
#include "model/user_object.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>

#include <memory>

namespace brivane {

class CoreAuthController;

using ProjectListModel = RecordListModel<Project>;

// The one in-memory list of the user's projects. Unlike clients it is read
// again at every sign-in, even when projects are listed, and a sign-out
// leaves it as it is. "Order" below means: Active projects before Passive
// ones, keeping the order inside each group.
class ProjectController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)

public:
    explicit ProjectController(Services &services = Services::instance(), QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] const RecordList<Project> &projects() const { return m_projects->items(); }
    [[nodiscard]] ProjectListModel *projectsModel() const { return m_projects; }
    [[nodiscard]] RecordPtr<Project> findProject(qint64 id) const;

    void orderProjects();
    QCoro::Task<void> setProjects();
    void setExampleProjects();
    QCoro::Task<void> getProjectDetail(qint64 id);
    QCoro::Task<void> createProject(RecordPtr<Project> project);
    QCoro::Task<void> updateProject(RecordPtr<Project> project);
    QCoro::Task<void> deleteProject(RecordPtr<Project> project);
    // The screens' delete buttons: starts the deletion of the listed entry
    // with this id.
    Q_INVOKABLE void deleteProject(qint64 id);

    [[nodiscard]] static RecordList<Project> sampleProjects();

private:
    void _handleAuthChanges(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChanges(bool flag);
    [[nodiscard]] bool exampleMode() const;
    void removeById(std::optional<qint64> id);

    Services &m_services;
    CoreAuthController *m_auth = nullptr;
    ProjectListModel *m_projects;
};

} // namespace brivane
