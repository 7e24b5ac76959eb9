#pragma once

#include "data_controllers/record_list_model.h"
#include "model/log_object.h"
#include "model/project/project.h"
#include "model/user_object.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

class CoreAuthController;

using LogListModel = RecordListModel<LogObject>;

// The signed-in user's work logs, in the order loaded or appended, and the
// minute totals the project screens and the dashboard show.
class LogController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *logs READ logsModel CONSTANT)
    Q_PROPERTY(QString totalMinOfAllLogs READ getTotalMinofAllLogs NOTIFY updated)

public:
    explicit LogController(Services &services = Services::instance(), QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] const RecordList<LogObject> &logs() const { return m_logs->items(); }
    [[nodiscard]] LogListModel *logsModel() const { return m_logs; }

    QCoro::Task<void> setLogs();
    // Fills the six sample logs (the name is part of the interface).
    QCoro::Task<void> setExampleProjects();
    // The stored log (appended to the list), or null when the service did
    // not store it.
    QCoro::Task<RecordPtr<LogObject>> createLog(RecordPtr<LogObject> log);
    QCoro::Task<void> updateLog(RecordPtr<LogObject> log);
    QCoro::Task<void> deleteLog(RecordPtr<LogObject> log);
    // The screens' delete buttons: starts the deletion of the listed entry
    // with this id.
    Q_INVOKABLE void deleteLog(qint64 id);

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

private:
    void _handleAuthChanges(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChanges(bool flag);
    [[nodiscard]] bool exampleMode() const;
    void removeById(std::optional<qint64> id);

    Services &m_services;
    CoreAuthController *m_auth = nullptr;
    LogListModel *m_logs;
};

} // namespace brivane
