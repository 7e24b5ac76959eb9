#pragma once

#include "app_export.h"
#include "controllers/work_log_export.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace brivane {

// The export dialog of one project's work logs: the range it proposes (the
// last 30 days at first, then what was picked last), the dialog itself,
// and the running export (WorkLogExport).
class BRIVANE_APP_EXPORT LogExportDialog : public QObject
{
    Q_OBJECT

public:
    explicit LogExportDialog(QObject *parent = nullptr);

    [[nodiscard]] QDateTime startDate() const { return m_start; }
    [[nodiscard]] QDateTime endDate() const { return m_end; }
    void setStartDate(const QDateTime &date);
    void setEndDate(const QDateTime &date);
    [[nodiscard]] WorkLogExport *logExport() const { return m_export; }

    // Shows the dialog. Its date pickers write the dates back through
    // `datesOwner`'s "exportStartDate" and "exportEndDate"; confirming
    // exports the logs of the project `projectId` names then.
    void open(QObject *datesOwner, std::function<qint64()> projectId);

Q_SIGNALS:
    void datesChanged();

private:
    QDateTime m_start;
    QDateTime m_end;
    WorkLogExport *m_export;
};

} // namespace brivane
