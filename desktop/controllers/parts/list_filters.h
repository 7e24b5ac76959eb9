#pragma once

#include "app_export.h"
#include "controllers/parts/page_records.h"
#include "controllers/search_filter_model.h"

#include <QHash>

namespace brivane {

// The client list as the search leaves it, with "initials" and
// "projectCount" per row; the counts follow the project list.
class BRIVANE_APP_EXPORT ClientListFilter : public SearchFilterModel
{
public:
    ClientListFilter(PageRecords records, QObject *parent);

    // How many listed projects belong to the client with this id.
    [[nodiscard]] int projectCountOf(qint64 clientId) const { return m_counts.value(clientId); }

private:
    void countProjects();

    PageRecords m_records;
    QHash<qint64, int> m_counts;
};

// The project card's roles ("initials", "clientNameText", "amountLine",
// "amountKindKey") on a view over the project list, which the client
// detail's projects tab and the project list share.
BRIVANE_APP_EXPORT void addProjectCardRoles(SearchFilterModel *model, ProjectController *projects);

} // namespace brivane
