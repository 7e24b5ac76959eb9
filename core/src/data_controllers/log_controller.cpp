/*
 * Gives the generic record list its work-log part: the roles the views read, the sample logs and
 * the JSON form of a log, with minute totals on top. The totals are not stored; their getters walk
 * the current list through sumSeconds and format the result. The list model's changed signal is
 * passed on as updated, which tells bindings to read the totals again, so a change that bypasses
 * the model would leave old totals on screen.
 */
#include "data_controllers/log_controller.h"

#include "model/json_reading.h"

namespace brivane {

namespace {
std::vector<LogListModel::Role> logRoles()
{
    return {
        fieldRole("logId", &LogObject::id), fieldRole("projectId", &LogObject::projectId),
        fieldRole("second", &LogObject::second), fieldRole("title", &LogObject::title),
        fieldRole("date", &LogObject::date),
        {"durationText", [](const LogObject &l) { return l.second ? QVariant(l.getFormattedDuration()) : QVariant(); }},
        {"dateText", [](const LogObject &l) { return l.date ? QVariant(l.getFormattedDate()) : QVariant(); }},
    };
}

RecordPtr<LogObject> sampleLog(qint64 id, qint64 projectId, const QString &title, qint64 seconds)
{
    auto log = std::make_shared<LogObject>();
    log->id = id;
    log->projectId = projectId;
    log->title = title;
    log->second = seconds;
    // Dated at creation, so a fresh sample falls inside the time window of getTotalMin for a
    // duration that reaches back before it.
    log->date = QDateTime::currentDateTime();
    return log;
}

qint64 sumSeconds(const RecordList<LogObject> &logs, const Project *project, std::optional<QDateTime> after)
{
    qint64 total = 0;
    for (const auto &log : logs) {
        if (!log || !log->second)
            continue;
        // A project without an id matches no log. Without the first test, its empty id would equal
        // the empty projectId of a log that belongs to no project.
        if (project && (!project->id || log->projectId != project->id))
            continue;
        // An undated log is left out once a time limit is given, yet counts in totals without one.
        if (after && (!log->date || !(*log->date > *after)))
            continue;
        total += *log->second;
    }
    return total;
}
} // namespace

LogController::LogController(QObject *parent)
    : RecordListController({.reloadForSameAccount = false, .loadAtStart = true, .loadNeedsUser = true},
                           logRoles(), parent)
{
    // The minute totals follow every change of the list.
    connect(model(), &RecordListModelBase::changed, this, &Controller::updated);
}

RecordList<LogObject> LogController::sampleLogs()
{
    return {
        sampleLog(1212, kSampleId1, QStringLiteral("Example Work Log"), 1820),
        sampleLog(12122, kSampleId1, QStringLiteral("Example Work Log 2"), 1920),
        sampleLog(12212, kSampleId1, QStringLiteral("Example Work Log 3"), 3900),
        sampleLog(10212, kSampleId2, QStringLiteral("Example Work Log"), 1820),
        sampleLog(102122, kSampleId2, QStringLiteral("Example Work Log 2"), 1920),
        sampleLog(102212, kSampleId2, QStringLiteral("Example Work Log 3"), 3900),
    };
}

QCoro::Task<void> LogController::setExampleProjects()
{
    showSamples();
    co_return;
}

RecordList<LogObject> LogController::getLogsByProject(const Project &project) const
{
    return select([&](const LogObject &log) { return project.id && log.projectId == project.id; });
}

QString LogController::getTotalMin(const Project &project, std::optional<std::chrono::seconds> duration) const
{
    std::optional<QDateTime> after;
    if (duration)
        after = QDateTime::currentDateTime().addSecs(-duration->count());
    // Seconds are added up before being cut to whole minutes, so two logs of 90 s give "03" rather
    // than the 2 minutes of two separate cuts.
    return getFormattedDuration(std::chrono::seconds(sumSeconds(logs(), &project, after)));
}

QString LogController::getTotalMinofAllLogs() const
{
    return getFormattedDuration(std::chrono::seconds(sumSeconds(logs(), nullptr, std::nullopt)));
}

QString LogController::getFormattedDuration(std::chrono::seconds duration)
{
    return twoDigits(std::chrono::duration_cast<std::chrono::minutes>(duration).count());
}

QString LogController::twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QJsonObject LogController::shownJson(const LogObject &l) const
{
    QJsonObject shown = RecordListController::shownJson(l);
    // An undated log keeps what the base class put there.
    if (l.date)
        shown.insert(QStringLiteral("date"), toIso8601WithMillis(*l.date));
    return shown;
}

} // namespace brivane
