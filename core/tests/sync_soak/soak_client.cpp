// One client of the account in the soak test, as its own process so that it
// can be killed at any moment and started again on its store: the local
// store, the change queue, the changes feed and the REST client the program
// sends changes with, driven one command at a time over stdin, one JSON
// answer per line on stdout.
//
//   soak_client <store folder> <service address> <CA file>
//
// The first line it reads is the session token; then commands such as
// {"op":"create","kind":"client","values":{...}}, "update" (with "id"),
// "delete", "warm" (opens the connection), "replay", "pull", "sync"
// (replay, then pull), "dump" (every record and every change it holds).
#include "fake_platform.h"
#include "helpers/detach.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "local_store/change_queue.h"
#include "local_store/changes_feed.h"
#include "services/api.h"
#include "translations.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <deque>
#include <memory>

#include <unistd.h>

using namespace brivane;

namespace {

QString stopName(ChangeQueue::Stop stop)
{
    switch (stop) {
    case ChangeQueue::Stop::Drained:
        return QStringLiteral("drained");
    case ChangeQueue::Stop::Unreachable:
        return QStringLiteral("unreachable");
    case ChangeQueue::Stop::NoSession:
        return QStringLiteral("no-session");
    case ChangeQueue::Stop::StoreFailed:
        return QStringLiteral("store-failed");
    case ChangeQueue::Stop::AlreadyRunning:
        return QStringLiteral("already-running");
    }
    return {};
}

QString stateName(ChangeState state)
{
    switch (state) {
    case ChangeState::Waiting:
        return QStringLiteral("waiting");
    case ChangeState::Refused:
        return QStringLiteral("refused");
    case ChangeState::Conflict:
        return QStringLiteral("conflict");
    }
    return {};
}

QString operationName(ChangeOperation operation)
{
    switch (operation) {
    case ChangeOperation::Create:
        return QStringLiteral("create");
    case ChangeOperation::Update:
        return QStringLiteral("update");
    case ChangeOperation::Delete:
        return QStringLiteral("delete");
    }
    return {};
}

QJsonObject failed(const QString &why)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

class SoakClient
{
public:
    SoakClient(std::unique_ptr<LocalStore> store, std::unique_ptr<Api> api)
        : m_store(std::move(store))
        , m_api(std::move(api))
        , m_queue(*m_store, *m_api)
        , m_feed(*m_store, *m_api)
        , m_stdin(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_stdin, &QSocketNotifier::activated, [this] { readInput(); });
    }

private:
    void readInput()
    {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The test went away: so does this client.
            m_stdin.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        m_input.append(buffer, qsizetype(got));
        for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
            m_lines.push_back(m_input.left(end));
            m_input.remove(0, end + 1);
        }
        if (!m_running) {
            m_running = true;
            detach(run(), "running the test's commands");
        }
    }

    // One command at a time, in the order they came.
    QCoro::Task<void> run()
    {
        while (!m_lines.empty()) {
            const QByteArray line = m_lines.front();
            m_lines.pop_front();
            QJsonObject answer;
            if (!m_signedIn) {
                SharedPreference prefs;
                m_signedIn = co_await prefs.setToken(QString::fromUtf8(line));
                answer = QJsonObject{{QStringLiteral("ok"), m_signedIn}};
            } else {
                answer = co_await command(QJsonDocument::fromJson(line).object());
            }
            const QByteArray text = QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
        }
        m_running = false;
    }

    static QJsonObject queuedAnswer(const QueuedChange &queued)
    {
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("order"), queued.order},
                           {QStringLiteral("id"), queued.recordId},
                           {QStringLiteral("base"), queued.baseRevision}};
    }

    QCoro::Task<QJsonObject> command(QJsonObject command)
    {
        const QString op = command.value(QStringLiteral("op")).toString();
        const std::optional<RecordKind> kind = recordKindFromName(command.value(QStringLiteral("kind")).toString());
        const qint64 id = command.value(QStringLiteral("id")).toInteger();
        const QJsonObject values = command.value(QStringLiteral("values")).toObject();
        if (op == QLatin1String("create") || op == QLatin1String("update") || op == QLatin1String("delete")) {
            if (!kind)
                co_return failed(QStringLiteral("no such kind"));
            if (op == QLatin1String("delete")) {
                // A record whose creation was never sent is taken back here:
                // nothing is queued and nothing will reach the service.
                const StoreResult<std::optional<QueuedChange>> queued = m_store->queueDelete(*kind, id);
                if (!queued.ok())
                    co_return failed(queued.error().message);
                if (!queued.value())
                    co_return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("withdrawn"), true}};
                co_return queuedAnswer(*queued.value());
            }
            const StoreResult<QueuedChange> queued = op == QLatin1String("create") ? m_store->queueCreate(*kind, values)
                                                                                 : m_store->queueUpdate(*kind, id, values);
            if (!queued.ok())
                co_return failed(queued.error().message);
            co_return queuedAnswer(queued.value());
        }
        if (op == QLatin1String("warm")) {
            const auto user = co_await m_api->getUser();
            co_return QJsonObject{{QStringLiteral("ok"), user.ok()}};
        }
        QJsonObject answer{{QStringLiteral("ok"), true}};
        if (op == QLatin1String("replay") || op == QLatin1String("sync")) {
            const ChangeQueue::Outcome outcome = co_await m_queue.replay();
            answer.insert(QStringLiteral("stop"), stopName(outcome.stop));
            answer.insert(QStringLiteral("applied"), outcome.applied);
            answer.insert(QStringLiteral("refused"), outcome.refused);
            answer.insert(QStringLiteral("conflicts"), outcome.conflicts);
            if (op == QLatin1String("replay") || outcome.stop != ChangeQueue::Stop::Drained)
                co_return answer;
        }
        if (op == QLatin1String("pull") || op == QLatin1String("sync")) {
            // Not in the middle of a replay's: the feed is read after it.
            const ApiResult<ChangesFeed::Outcome> pulled = co_await m_feed.pull();
            answer.insert(QStringLiteral("pulled"), pulled.ok());
            if (pulled.ok())
                answer.insert(QStringLiteral("revision"), pulled.value().revision);
            co_return answer;
        }
        if (op == QLatin1String("dump"))
            co_return dump();
        co_return failed(QStringLiteral("no such command"));
    }

    QJsonObject dump()
    {
        QJsonObject records;
        for (RecordKind kind : {RecordKind::Client, RecordKind::Project, RecordKind::Transaction, RecordKind::Log}) {
            const StoreResult<std::vector<StoredRecord>> held = m_store->records(kind);
            if (!held.ok())
                return failed(held.error().message);
            QJsonArray list;
            for (const StoredRecord &record : held.value()) {
                list.append(QJsonObject{{QStringLiteral("id"), record.id},
                                        {QStringLiteral("revision"), record.revision},
                                        {QStringLiteral("record"), record.record}});
            }
            records.insert(recordKindName(kind), list);
        }
        const StoreResult<std::vector<QueuedChange>> changes = m_store->changes();
        if (!changes.ok())
            return failed(changes.error().message);
        QJsonArray list;
        for (const QueuedChange &change : changes.value()) {
            QJsonObject entry{{QStringLiteral("order"), change.order},
                              {QStringLiteral("kind"), recordKindName(change.kind)},
                              {QStringLiteral("operation"), operationName(change.operation)},
                              {QStringLiteral("id"), change.recordId},
                              {QStringLiteral("state"), stateName(change.state)},
                              {QStringLiteral("reason"), change.reason},
                              {QStringLiteral("values"), change.values}};
            if (change.serviceVersion)
                entry.insert(QStringLiteral("service"), *change.serviceVersion);
            list.append(entry);
        }
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("records"), records},
                           {QStringLiteral("changes"), list}};
    }

    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<Api> m_api;
    ChangeQueue m_queue;
    ChangesFeed m_feed;
    QSocketNotifier m_stdin;
    QByteArray m_input;
    std::deque<QByteArray> m_lines;
    bool m_running = false;
    bool m_signedIn = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: soak_client <store folder> <service address> <CA file>\n");
        return 2;
    }
    // The preferences and the credential store of this process only: the
    // session token is all it keeps there, and the test hands it over.
    brivane::testing::FakePlatform platform;
    platform.install();
    PreferenceStore::instance().resetForTests();
    // The queue words some of its reasons itself (a change of a record
    // whose creation was refused).
    if (!QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))))
        return 3;

    const QUrl base(args[2]);
    auto api = std::make_unique<Api>(base, std::make_shared<HttpsTransport>());
    if (!api->addTrustedCaCertificates(args[3]))
        return 4;
    // One account on one service: the user id only names the file.
    StoreResult<std::unique_ptr<LocalStore>> store = LocalStore::open(args[1], base, 1);
    if (!store.ok()) {
        std::fprintf(stderr, "soak_client: %s\n", qPrintable(store.error().message));
        return 5;
    }
    SoakClient client(std::move(store).value(), std::move(api));
    return QCoreApplication::exec();
}
