/*
 * Adds per-row values to the search views over the client and project lists. Each role is a
 * function that takes a row and reads the controller's record list at the moment it is called.
 * Project counts are instead gathered into a hash in one pass, and gathered again when the project
 * list signals a change.
 */
#include "controllers/parts/list_filters.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "helpers/tools_helper.h"

namespace brivane {

ClientListFilter::ClientListFilter(PageRecords records, QObject *parent)
    : SearchFilterModel(parent)
    , m_records(records)
{
    setSearchRoles({QByteArrayLiteral("name")});
    addComputedRole(QByteArrayLiteral("initials"), [this](int row) -> QVariant {
        // The row indexes the whole client list, not the filtered view, and must lie within it.
        const RecordPtr<Client> &client = m_records.clientList()[static_cast<std::size_t>(row)];
        return Tools().getInitials(client ? client->name.value_or(QString()) : QString());
    });
    addComputedRole(QByteArrayLiteral("projectCount"), [this](int row) -> QVariant {
        const RecordPtr<Client> &client = m_records.clientList()[static_cast<std::size_t>(row)];
        // value() gives 0 for a client without projects and, unlike operator[], adds no entry to
        // the hash.
        return client && client->id ? m_counts.value(*client->id) : 0;
    });
    if (m_records.clients)
        setSourceModel(m_records.clientsModel());
    if (m_records.projects)
        connect(m_records.projectsModel(), &RecordListModelBase::changed, this, &ClientListFilter::countProjects);
    // The signal reports only later changes, so projects that are already listed are counted here.
    countProjects();
}

void ClientListFilter::countProjects()
{
    // Counting starts from nothing each time, so a project that was removed or moved to another
    // client leaves no trace. Projects of clients 5, 5 and 8 give 5: 2 and 8: 1.
    m_counts.clear();
    for (const auto &project : m_records.projectList()) {
        if (project && project->clientId)
            ++m_counts[*project->clientId];
    }
    refreshComputed();
}

void addProjectCardRoles(SearchFilterModel *model, ProjectController *projects)
{
    // Each role keeps its own copy of this lambda and thus the controller pointer, which must be
    // non-null and outlive the model's use of the roles. The returned record is only borrowed for
    // the call.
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
        // The hourly rate wins when a project has both a rate and a budget.
        if (p->hourlyRate)
            return QStringLiteral("perHour");
        return p->totalBudget ? QStringLiteral("budget") : QString();
    });
}

} // namespace brivane
