#include "data_controllers/log_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/record_ids.h"
#include "state/controller_registry.h"

#include <QPointer>

namespace brivane {

namespace {
std::vector<LogListModel::Role> logRoles()
{
    return {
        {"logId", [](const LogObject &l) { return optionalToVariant(l.id); }},
        {"projectId", [](const LogObject &l) { return optionalToVariant(l.projectId); }},
        {"second", [](const LogObject &l) { return optionalToVariant(l.second); }},
        {"title", [](const LogObject &l) { return optionalToVariant(l.title); }},
        {"date", [](const LogObject &l) { return optionalToVariant(l.date); }},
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
    log->date = QDateTime::currentDateTime();
    return log;
}

qint64 sumSeconds(const RecordList<LogObject> &logs, const Project *project, std::optional<QDateTime> after)
{
    qint64 total = 0;
    for (const auto &log : logs) {
        if (!log || !log->second)
            continue;
        if (project && (!project->id || log->projectId != project->id))
            continue;
        if (after && (!log->date || !(*log->date > *after)))
            continue;
        total += *log->second;
    }
    return total;
}
} // namespace

LogController::LogController(Services &services, QObject *parent)
    : Controller(parent)
    , m_services(services)
    , m_auth(Get::find<CoreAuthController>())
    , m_logs(new LogListModel(logRoles(), this))
{
    // The minute totals follow every change of the list.
    connect(m_logs, &RecordListModelBase::changed, this, &Controller::updated);
}

void LogController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
    if (m_auth->getUser())
        setLogs(); // not awaited
}

bool LogController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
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

QCoro::Task<void> LogController::setLogs()
{
    if (!m_auth || !m_auth->getUser())
        co_return;
    QPointer self(this);
    RecordList<LogObject> answer = co_await m_services.getLogs();
    if (!self)
        co_return;
    m_logs->reset(std::move(answer));
    notifyListeners();
}

QCoro::Task<void> LogController::setExampleProjects()
{
    m_logs->reset(sampleLogs());
    notifyListeners();
    co_return;
}

void LogController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    if (user && m_logs->empty())
        setLogs(); // not awaited
}

void LogController::_handleExampleModeChanges(bool flag)
{
    if (flag && m_logs->empty())
        setExampleProjects(); // completes at once
    else
        m_logs->reset({});
}

void LogController::removeById(std::optional<qint64> id)
{
    m_logs->removeIf([&](const RecordPtr<LogObject> &l) { return l && l->id == id; });
}

QCoro::Task<RecordPtr<LogObject>> LogController::createLog(RecordPtr<LogObject> log)
{
    if (!log)
        co_return RecordPtr<LogObject>();
    if (exampleMode()) {
        log->id = randomExampleId();
        m_logs->append(log);
        co_return log;
    }
    QPointer self(this);
    RecordPtr<LogObject> stored = co_await m_services.createLog(*log);
    if (!self || !stored)
        co_return stored;
    m_logs->append(stored);
    co_return stored;
}

QCoro::Task<void> LogController::updateLog(RecordPtr<LogObject> log)
{
    if (!log)
        co_return;
    if (exampleMode()) {
        removeById(log->id);
        m_logs->append(log);
    }
    // Without a session (example mode) the service sends nothing and answers
    // null; the local change above is what the user sees.
    QPointer self(this);
    RecordPtr<LogObject> stored = co_await m_services.updateLog(*log);
    if (!self || !stored)
        co_return;
    removeById(stored->id);
    m_logs->append(stored);
    notifyListeners();
}

QCoro::Task<void> LogController::deleteLog(RecordPtr<LogObject> log)
{
    if (!log)
        co_return;
    if (exampleMode())
        removeById(log->id);
    QPointer self(this);
    const bool deleted = co_await m_services.deleteLog(*log);
    if (!self || !deleted)
        co_return;
    removeById(log->id);
    notifyListeners();
}

RecordList<LogObject> LogController::getLogsByProject(const Project &project) const
{
    RecordList<LogObject> out;
    for (const auto &log : logs()) {
        if (log && project.id && log->projectId == project.id)
            out.push_back(log);
    }
    return out;
}

QString LogController::getTotalMin(const Project &project, std::optional<std::chrono::seconds> duration) const
{
    std::optional<QDateTime> after;
    if (duration)
        after = QDateTime::currentDateTime().addSecs(-duration->count());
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

void LogController::deleteLog(qint64 id)
{
    for (const auto &entry : logs()) {
        if (entry && entry->id == id) {
            deleteLog(entry); // not awaited
            return;
        }
    }
}

} // namespace brivane
