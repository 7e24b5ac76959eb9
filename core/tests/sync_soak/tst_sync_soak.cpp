// Two clients of one account and the real brivane-server through thousands
// of randomly chosen steps: changes on either client (made with or without
// the service, edits of records made offline, projects of clients made
// offline), lines cut and restored, answers lost after the service
// committed, clients and the service killed with SIGKILL at any moment and
// started again on their files. At a few checkpoints and at the end
// everything is restored, both queues drained and the feed pulled on both:
// then both stores and the service's four lists hold the same records, and
// the oracle finds nothing lost, nothing twice and every set-aside change
// listed with its reason.
//
// BRIVANE_SOAK_SEED replays a run (its seed is printed first);
// BRIVANE_SOAK_CYCLES sets its length.
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "local_service.h"
#include "recording_presenter.h"
#include "services/api.h"
#include "soak_changes.h"
#include "translations.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace brivane;
using namespace brivane::soak;
using namespace brivane::testing;

namespace {

enum class Step {
    Create,
    Update,
    Delete,
    RefusedChange,
    Sync,
    CutLine,
    RestoreLine,
    LoseAnswer,
    KillClient,
    KillClientMidSync,
    KillService,
    KillServiceMidRequest,
    RestartService,
    RestoreAll,
    Checkpoint,
};

// How often each step is drawn (the rest of a cycle's chances are changes).
const std::vector<std::pair<Step, int>> kWeights{
    {Step::Create, 26},         {Step::Update, 16},         {Step::Delete, 7},
    {Step::RefusedChange, 2},   {Step::Sync, 18},           {Step::CutLine, 5},
    {Step::RestoreLine, 5},     {Step::LoseAnswer, 6},      {Step::KillClient, 3},
    {Step::KillClientMidSync, 3}, {Step::KillService, 1},   {Step::KillServiceMidRequest, 1},
    {Step::RestartService, 3},  {Step::RestoreAll, 4},
};

const char *stepName(Step step)
{
    static const char *const names[] = {"create",         "update",         "delete",
                                        "refused change", "sync",           "cut a line",
                                        "restore a line", "lose an answer", "kill -9 a client",
                                        "kill -9 a client in a sync", "kill -9 the service",
                                        "kill -9 the service in a request", "restart the service",
                                        "restore everything", "checkpoint"};
    return names[int(step)];
}

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestSyncSoak : public QObject
{
    Q_OBJECT
    FakePlatform m_platform;
    std::unique_ptr<RecordingPresenter> m_presenter;
    LocalService m_service;
    quint16 m_port = 0;
    bool m_serviceUp = false;
    QByteArray m_token;
    QTemporaryDir m_stores;
    std::vector<std::unique_ptr<ClientProcess>> m_clients;
    std::mt19937_64 m_random;
    Oracle m_oracle;
    ChangeMaker m_changes{m_clients, m_oracle, m_random};
    QMap<Step, int> m_counts;
    QMap<Step, qint64> m_spent; // ms per kind of step, to see where a run's time goes
    int m_lostAnswers = 0;      // answers swallowed after the service had the request
    int m_killsInFlight = 0;    // kills that came while a request was on the line
    int m_serviceRestarts = 0;
    int m_refused = 0;          // changes set aside, as the last checkpoint found them
    int m_conflicts = 0;

    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    QString authority() const { return m_service.dataDir.filePath(QStringLiteral("tls/ca.pem")); }

    bool startService()
    {
        QString error;
        if (!m_service.start(&error, m_port)) {
            qWarning().noquote() << "the service did not start:" << error;
            return false;
        }
        m_port = quint16(m_service.base.port());
        m_serviceUp = true;
        ++m_serviceRestarts;
        return true;
    }
    void killService()
    {
        m_service.process.kill();
        m_service.process.waitForFinished(20000);
        m_serviceUp = false;
    }

    bool restartClient(ClientProcess &client)
    {
        client.kill();
        return client.start(m_service.base, authority(), m_token);
    }

    std::optional<Snapshot> snapshot(ClientProcess &client)
    {
        const std::optional<QJsonObject> dump = client.call(QJsonObject{{QStringLiteral("op"), QStringLiteral("dump")}});
        if (!dump || !dump->value(QStringLiteral("ok")).toBool())
            return std::nullopt;
        return readDump(*dump);
    }

    static QJsonObject op(const char *name) { return QJsonObject{{QStringLiteral("op"), QLatin1String(name)}}; }

    // --- faults

    // The next change goes out on a connection that is already open; the
    // relay passes it on, swallows the service's answer and cuts the line.
    bool loseAnswer(int which)
    {
        ClientProcess &client = *m_clients[which];
        // Something to lose: a change of its own when none waits.
        const std::optional<Snapshot> store = snapshot(client);
        if (!store)
            return false;
        if (store->waiting == 0 && !(below(2) ? m_changes.update(which, *store, false) : m_changes.create(which, *store, false)))
            return false;
        const std::optional<QJsonObject> warm = client.call(op("warm"));
        if (!warm || !warm->value(QStringLiteral("ok")).toBool())
            return true; // no line now: nothing to lose
        const int eaten = client.relay.eaten;
        client.relay.eatAnswers = true;
        const std::optional<QJsonObject> replayed = client.call(op("replay"));
        client.relay.eatAnswers = false;
        if (client.relay.eaten > eaten)
            ++m_lostAnswers;
        return bool(replayed);
    }

    // SIGKILL to the client (or the service) while the client's sync is on
    // the line: after the k-th piece of it the relay passes on, so that
    // death comes during the handshake, with the request half sent, after
    // the service has committed and before the answer is read, or while
    // the client writes down what an answer told it.
    bool killDuringSync(ClientProcess &client, bool service)
    {
        int pieces = 1 + below(6);
        std::function<void()> &moment = !service && below(2) ? client.relay.onAnswerBytes : client.relay.onRequestBytes;
        moment = [&, service] {
            if (--pieces != 0)
                return;
            ++m_killsInFlight;
            if (service)
                m_service.process.kill();
            else
                client.killNow();
        };
        client.send(op("sync"));
        const std::optional<QJsonObject> answer = client.wait();
        moment = nullptr;
        if (service) {
            killService();
            return bool(answer);
        }
        return restartClient(client);
    }

    // --- settling and the checks

    bool settle()
    {
        if (!m_serviceUp && !startService())
            return false;
        for (auto &client : m_clients) {
            client->relay.restore();
            if (!client->running() && !restartClient(*client))
                return false;
        }
        // Replays until both queues are empty, then one pull each, so that
        // both read the same state.
        for (int round = 0; round < 5; ++round) {
            bool drained = true;
            for (auto &client : m_clients) {
                const std::optional<QJsonObject> replayed = client->call(op("replay"));
                drained = drained && replayed && replayed->value(QStringLiteral("stop")) == QLatin1String("drained");
            }
            if (drained) {
                for (auto &client : m_clients) {
                    const std::optional<QJsonObject> pulled = client->call(op("pull"));
                    if (!pulled || !pulled->value(QStringLiteral("pulled")).toBool())
                        return false;
                }
                return true;
            }
        }
        return false;
    }

    template <typename T, typename Read>
    bool readList(RecordKind kind, Read read, QMap<RecordKind, QList<QJsonObject>> &raw)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto list = QCoro::waitFor(read());
            if (!list.ok())
                continue;
            for (const auto &record : list.value()) {
                QJsonObject json = record->toJson().toJsonObject();
                if constexpr (std::is_same_v<T, TransactionObject>)
                    json.insert(QStringLiteral("id"), *record->id);
                raw[kind].append(json);
            }
            return true;
        }
        return false;
    }

    // The service's four lists over the API, as canonical records and as read.
    bool serviceLists(QMap<RecordKind, CanonicalList> &canonicalLists, QMap<RecordKind, QList<QJsonObject>> &raw)
    {
        Api &api = Api::instance();
        const bool read = readList<Client>(RecordKind::Client, [&] { return api.getClients(); }, raw)
            && readList<Project>(RecordKind::Project, [&] { return api.getProjects(); }, raw)
            && readList<TransactionObject>(RecordKind::Transaction, [&] { return api.getTransactions(); }, raw)
            && readList<LogObject>(RecordKind::Log, [&] { return api.getLogs(); }, raw);
        for (RecordKind kind : kKinds) {
            for (const QJsonObject &json : raw.value(kind))
                canonicalLists[kind].insert(json.value(QStringLiteral("id")).toInteger(), QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        }
        return read;
    }

    static QStringList differences(const QString &who, RecordKind kind, const CanonicalList &mine,
                                   const CanonicalList &service)
    {
        QStringList out;
        QSet<qint64> ids;
        for (qint64 id : mine.keys() + service.keys())
            ids.insert(id);
        for (qint64 id : ids) {
            if (mine.value(id) != service.value(id)) {
                out << QStringLiteral("%1 %2 %3: holds %4, the service %5")
                           .arg(who, recordKindName(kind))
                           .arg(id)
                           .arg(mine.value(id, QStringLiteral("nothing")), service.value(id, QStringLiteral("nothing")));
            }
        }
        return out;
    }

    void checkpoint()
    {
        ++m_counts[Step::Checkpoint];
        QVERIFY2(settle(), "the clients did not settle with the service");
        QMap<RecordKind, CanonicalList> service;
        QMap<RecordKind, QList<QJsonObject>> raw;
        QVERIFY2(serviceLists(service, raw), "the service's lists could not be read");
        QStringList problems;
        QList<QMap<qint64, Listed>> listed;
        for (auto &client : m_clients) {
            const std::optional<Snapshot> store = snapshot(*client);
            QVERIFY(store);
            listed << store->changes;
            for (RecordKind kind : kKinds) {
                CanonicalList mine;
                for (const StoredRecord &record : store->records.value(kind)) {
                    if (record.id < 0)
                        problems << QStringLiteral("%1 still holds %2 %3 under its local id")
                                        .arg(client->name, recordKindName(kind)).arg(record.id);
                    mine.insert(record.id, canonical(kind, record.record));
                }
                problems << differences(client->name, kind, mine, service.value(kind));
            }
        }
        problems << m_oracle.check(raw, listed);
        m_refused = m_conflicts = 0;
        for (const auto &changes : listed) {
            for (const Listed &change : changes)
                ++(change.state == QLatin1String("conflict") ? m_conflicts : m_refused);
        }
        qInfo().noquote() << QStringLiteral("checkpoint: the service holds %1 clients, %2 projects, %3 transactions, %4 logs; %5 changes refused, %6 in conflict (%7 of them with the service holding the change itself)")
                                 .arg(raw.value(RecordKind::Client).size()).arg(raw.value(RecordKind::Project).size())
                                 .arg(raw.value(RecordKind::Transaction).size()).arg(raw.value(RecordKind::Log).size())
                                 .arg(m_refused).arg(m_conflicts).arg(m_oracle.ownConflicts());
        static const QRegularExpression tail(QStringLiteral("x{10,}"));
        for (const QString &problem : problems.mid(0, 40))
            qWarning().noquote() << QString(problem).replace(tail, QStringLiteral("x..."));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems (listed above)").arg(problems.size())));
    }

    Step draw()
    {
        int total = 0;
        for (const auto &[step, weight] : kWeights)
            total += weight;
        int roll = below(total);
        for (const auto &[step, weight] : kWeights) {
            if (roll < weight)
                return step;
            roll -= weight;
        }
        return Step::Sync;
    }

    bool run(Step step)
    {
        const int which = below(2);
        ClientProcess &client = *m_clients[which];
        switch (step) {
        case Step::Create:
        case Step::Update:
        case Step::Delete:
        case Step::RefusedChange: {
            const std::optional<Snapshot> store = snapshot(client);
            if (!store)
                return false;
            if (step == Step::Create)
                return m_changes.create(which, *store, false);
            if (step == Step::Update)
                return m_changes.update(which, *store, false);
            if (step == Step::Delete)
                return m_changes.remove(which, *store);
            return below(2) ? m_changes.create(which, *store, true) : m_changes.update(which, *store, true);
        }
        case Step::Sync:
            return bool(client.call(op("sync")));
        case Step::CutLine:
            client.relay.cut();
            return true;
        case Step::RestoreLine:
            client.relay.restore();
            return true;
        case Step::LoseAnswer:
            return loseAnswer(which);
        case Step::KillClient:
            return restartClient(client);
        case Step::KillClientMidSync:
            return killDuringSync(client, false);
        case Step::KillService:
            killService();
            return below(2) ? startService() : true;
        case Step::KillServiceMidRequest:
            if (!m_serviceUp)
                return startService();
            return killDuringSync(client, true);
        case Step::RestartService:
            return m_serviceUp || startService();
        case Step::RestoreAll:
            for (auto &each : m_clients)
                each->relay.restore();
            return m_serviceUp || startService();
        case Step::Checkpoint:
            break;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        m_presenter = std::make_unique<RecordingPresenter>();
        QVERIFY(startService());
        QVERIFY(m_service.pointApiHere());
        const QString email = QStringLiteral("soak@example.org");
        const QString password = QStringLiteral("secret-pass-1");
        QVERIFY(QCoro::waitFor(Api::instance().register_(email, QStringLiteral("Free Lancer"), password)).ok());
        QVERIFY(QCoro::waitFor(Api::instance().login(email, password)).ok());
        SharedPreference prefs;
        const std::optional<QString> token = QCoro::waitFor(prefs.getToken());
        QVERIFY(token);
        m_token = token->toUtf8();
        const auto currencies = QCoro::waitFor(Api::instance().getCurrencies());
        QVERIFY(currencies.ok() && !currencies.value().empty());
        m_changes.setCurrency(*currencies.value().front()->id);
        for (const char *name : {"a", "b"}) {
            auto client = std::make_unique<ClientProcess>(QLatin1String(name), m_stores.filePath(QLatin1String(name)), m_port);
            QVERIFY(client->relay.listen());
            QVERIFY(client->start(m_service.base, authority(), m_token));
            m_clients.push_back(std::move(client));
        }
    }

    void cleanupTestCase()
    {
        for (auto &client : m_clients) {
            if (client->running())
                QVERIFY2(client->finish(), qPrintable(client->name + QStringLiteral(" did not end well")));
        }
        m_clients.clear();
        Api::setInstance(nullptr);
        if (m_serviceUp)
            QVERIFY(m_service.stop());
    }

    void randomStepsLeaveBothClientsAndTheServiceEqual()
    {
        std::random_device device;
        const quint64 seed = quint64(environmentNumber("BRIVANE_SOAK_SEED", int(device() & 0x7fffffff)));
        const int cycles = environmentNumber("BRIVANE_SOAK_CYCLES", 2000);
        qInfo().noquote() << QStringLiteral("seed %1 (BRIVANE_SOAK_SEED=%1 replays this run), %2 cycles").arg(seed).arg(cycles);
        m_random.seed(seed);
        QElapsedTimer clock;
        clock.start();
        const int checkpoints = 4;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            const Step step = draw();
            ++m_counts[step];
            const qint64 before = clock.elapsed();
            const bool done = run(step);
            m_spent[step] += clock.elapsed() - before;
            QVERIFY2(done, qPrintable(QStringLiteral("cycle %1 (%2) failed; seed %3")
                                               .arg(cycle).arg(QLatin1String(stepName(step))).arg(seed)));
            if (cycle % std::max(1, cycles / checkpoints) == 0 || cycle == cycles) {
                const qint64 settling = clock.elapsed();
                checkpoint();
                m_spent[Step::Checkpoint] += clock.elapsed() - settling;
                if (QTest::currentTestFailed()) {
                    qWarning().noquote() << QStringLiteral("failed at the checkpoint after cycle %1; seed %2").arg(cycle).arg(seed);
                    return;
                }
            }
        }
        QStringList counts;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            counts << QStringLiteral("%1 %2 (%3 ms)").arg(QLatin1String(stepName(it.key()))).arg(it.value()).arg(m_spent.value(it.key()));
        qInfo().noquote() << QStringLiteral("steps: %1").arg(counts.join(QStringLiteral(", ")));
        qInfo().noquote() << QStringLiteral("%1 answers lost after the service had the request, %2 kills with a request "
                                            "on the line, %3 starts of the service, %4 changes refused and %5 in "
                                            "conflict, all listed; %6 s")
                                 .arg(m_lostAnswers).arg(m_killsInFlight).arg(m_serviceRestarts).arg(m_refused)
                                 .arg(m_conflicts).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncSoak)
#include "tst_sync_soak.moc"
