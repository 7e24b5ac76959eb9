#pragma once

#include "data_controllers/record_list_controller.h"
#include "model/log_object.h"
#include "model/project/project.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

using LogListModel = RecordListModel<LogObject>;

// The signed-in user's work logs, in the order loaded or appended (a
// created or updated log goes to the end), and the minute totals the
// project screens and the dashboard show.
class LogController : public RecordListController<LogObject>
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *logs READ logsModel CONSTANT)
    Q_PROPERTY(QString totalMinOfAllLogs READ getTotalMinofAllLogs NOTIFY updated)

public:
    explicit LogController(QObject *parent = nullptr);

    [[nodiscard]] const RecordList<LogObject> &logs() const { return items(); }
    [[nodiscard]] LogListModel *logsModel() const { return model(); }

    QCoro::Task<void> setLogs() { return load(); }
    // Fills the six sample logs (the name is part of the interface).
    QCoro::Task<void> setExampleProjects();
    // The stored log (appended to the list), or null when the service did
    // not store it.
    QCoro::Task<RecordPtr<LogObject>> createLog(RecordPtr<LogObject> log) { return create(std::move(log)); }
    // The log now listed (at the end), or why the service did not store it.
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> updateLog(RecordPtr<LogObject> log)
    {
        return updateRecord(std::move(log));
    }
    QCoro::Task<void> deleteLog(RecordPtr<LogObject> log) { return remove(std::move(log)); }
    // The screens' delete buttons.
    Q_INVOKABLE void deleteLog(qint64 id) { removeListed(id, "deleting a work log"); }

    [[nodiscard]] RecordList<LogObject> getLogsByProject(const Project &project) const;
    // Total minutes of the project's logs; with `duration` only of logs dated
    // strictly later than now minus it.
    [[nodiscard]] QString getTotalMin(const Project &project,
                                      std::optional<std::chrono::seconds> duration = std::nullopt) const;
    [[nodiscard]] QString getTotalMinofAllLogs() const;
    // Whole minutes, at least two digits, not folded into hours: 7640 s
    // give "127", 300 s "05", 59 s "00".
    [[nodiscard]] static QString getFormattedDuration(std::chrono::seconds duration);
    [[nodiscard]] static QString twoDigits(qint64 n);

    [[nodiscard]] static RecordList<LogObject> sampleLogs();

protected:
    QCoro::Task<ApiResult<RecordList<LogObject>>> fetchAll() override { return api().getLogs(); }
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> storeNew(const LogObject &l) override { return api().createLog(l); }
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> storeChange(const LogObject &l) override
    {
        return api().updateLog(l);
    }
    QCoro::Task<ApiResult<bool>> erase(const LogObject &l) override { return api().deleteLog(l); }
    [[nodiscard]] RecordList<LogObject> sampleRecords() const override { return sampleLogs(); }
    [[nodiscard]] std::optional<RecordKind> storedKind() const override { return RecordKind::Log; }
    // The service answers the date with its time.
    [[nodiscard]] QJsonObject shownJson(const LogObject &l) const override;
};

} // namespace brivane
