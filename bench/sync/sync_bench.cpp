// The client's side of working without the service: queueing changes in
// the local store (each one committed with full syncs) and replaying 500
// waiting creations, one at a time, against a real brivane-server on
// loopback TLS, and a pull of the changes feed after one change elsewhere;
// and the program's own path: 500 records saved through the clients' list
// while the service is away, then sent by the account's queue once it is
// back, the list following every answer.

#include "data_controllers/bindings/auth_binding.h"
#include "data_controllers/bindings/client_binding.h"
#include "data_controllers/bindings/currency_binding.h"
#include "data_controllers/bindings/log_binding.h"
#include "data_controllers/bindings/project_binding.h"
#include "data_controllers/bindings/tranasaction_binding.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "local_store/change_queue.h"
#include "local_store/changes_feed.h"
#include "service_relay.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QCoroTask>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace brivane;
using namespace brivane::testing;

namespace {
constexpr int kChanges = 500;
QUrl g_base;
qint64 g_user = 0;
QString g_ca;
FakePlatform *g_platform = nullptr;
ServiceRelay *g_relay = nullptr; // the program's line to the service

QJsonObject client(int i)
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Client %1").arg(i)},
                       {QStringLiteral("email"), QStringLiteral("c%1@example.org").arg(i)}};
}

// A client of the service at `port` (the session is in the shared preferences).
void useClientAt(quint16 port)
{
    QUrl base = g_base;
    base.setPort(port);
    auto api = std::make_unique<Api>(base);
    api->addTrustedCaCertificates(g_ca);
    Api::setInstance(std::move(api));
}

std::unique_ptr<LocalStore> freshStore(QTemporaryDir &dir)
{
    auto opened = LocalStore::open(dir.path(), g_base, g_user);
    return opened.ok() ? std::move(opened).value() : nullptr;
}

void BM_Queue500Creations(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = freshStore(dir);
        state.ResumeTiming();
        for (int i = 0; i < kChanges; ++i) {
            if (!store->queueCreate(RecordKind::Client, client(i)).ok())
                state.SkipWithError("queueing failed");
        }
    }
}
BENCHMARK(BM_Queue500Creations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Replay500WaitingCreations(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = freshStore(dir);
        for (int i = 0; i < kChanges; ++i)
            (void)store->queueCreate(RecordKind::Client, client(i));
        ChangeQueue queue(*store, Api::instance());
        state.ResumeTiming();
        const ChangeQueue::Outcome outcome = QCoro::waitFor(queue.replay());
        if (outcome.applied != kChanges)
            state.SkipWithError("not every change was applied");
    }
}
BENCHMARK(BM_Replay500WaitingCreations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The program's path: a signed-in start on an empty store, then 500 clients
// saved through the list with the line cut (each kept in the store and
// listed at once), then the line back and the queue sending them, each
// answer rewriting its entry's local id, until nothing waits. The relay
// that cuts the line runs in this process and is counted in the send time.
void BM_ProgramPath500OfflineWrites(benchmark::State &state)
{
    double offline = 0;
    double sending = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir appData;
        g_platform->paths->tempDir = appData.path();
        ControllerRegistry::instance().reset();
        useClientAt(g_relay->port());
        AuthBinding().dependencies();
        CurrencyBinding().dependencies();
        ProjectBinding().dependencies();
        TranasactionBinding().dependencies();
        ClientBinding().dependencies();
        LogBinding().dependencies();
        auto *auth = Get::find<CoreAuthController>();
        auto user = std::make_shared<UserObject>();
        user->id = g_user;
        auth->setUser(user);
        SyncStatus *status = auth->accountRecords()->status();
        QTest::qWaitFor([] { return Api::instance().requestsUnderway() == 0; }, 10000);
        g_relay->cut();
        auto *clients = Get::find<ClientController>();
        const std::size_t before = clients->clients().size();
        state.ResumeTiming();

        QElapsedTimer phase;
        phase.start();
        for (int i = 0; i < kChanges; ++i) {
            auto saved = std::make_shared<Client>();
            saved->name = QStringLiteral("Offline %1").arg(i);
            const auto outcome = QCoro::waitFor(clients->saveNew(saved));
            if (!outcome.ok() || !outcome.value().queued)
                state.SkipWithError("a save was not kept");
        }
        offline += phase.nsecsElapsed() / 1e6;
        phase.restart();
        g_relay->restore();
        auth->accountRecords()->sendNow();
        // A real event loop: QTest::qWaitFor sleeps between its passes,
        // and every answer here takes a few of them (the relay is in this
        // process).
        const auto drained = [status] { return status->waiting() == 0 && !status->sending(); };
        if (!drained()) {
            QEventLoop loop;
            QObject::connect(status, &SyncStatus::changed, &loop, [&] {
                if (drained())
                    loop.quit();
            });
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!drained())
            state.SkipWithError("the queue did not drain");
        sending += phase.nsecsElapsed() / 1e6;

        state.PauseTiming();
        if (clients->clients().size() != before + kChanges || clients->clients().back()->id.value_or(-1) < 0)
            state.SkipWithError("the list does not show every record under its real id");
        QTest::qWaitFor([] { return Api::instance().requestsUnderway() == 0; }, 10000);
        ControllerRegistry::instance().reset();
        useClientAt(quint16(g_base.port()));
        state.ResumeTiming();
    }
    state.counters["saves_offline_ms"] = benchmark::Counter(offline / double(state.iterations()));
    state.counters["send_ms"] = benchmark::Counter(sending / double(state.iterations()));
}
BENCHMARK(BM_ProgramPath500OfflineWrites)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A store that is up to date pulls after one change made elsewhere.
void BM_PullAfterOneChange(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = freshStore(dir);
    ChangesFeed feed(*store, Api::instance());
    (void)QCoro::waitFor(feed.pull());
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordChangeRequest change{"POST", QStringLiteral("/clients"),
                                   QStringLiteral("{\"name\":\"Elsewhere %1\"}").arg(++i).toUtf8(), {}};
        (void)QCoro::waitFor(Api::instance().sendRecordChange(change));
        state.ResumeTiming();
        const auto pulled = QCoro::waitFor(feed.pull());
        if (!pulled.ok() || pulled.value().entries != 1)
            state.SkipWithError("the pull did not bring exactly the one change");
    }
}
BENCHMARK(BM_PullAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
} // namespace

// Usage: bench_sync <path to brivane-server> [benchmark options]
int main(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <brivane-server> [--benchmark_...]\n", argv[0]);
        return 2;
    }
    const QString serverBinary = QString::fromLocal8Bit(argv[1]);
    argv[1] = argv[0];
    ++argv;
    --argc;
    QCoreApplication app(argc, argv);
    FakePlatform platform;
    platform.install();
    QTemporaryDir appData;
    platform.paths->tempDir = appData.path();
    g_platform = &platform;
    PreferenceStore::instance().resetForTests();
    (void)QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en")));

    QTemporaryDir data;
    QProcess server;
    server.setProgram(serverBinary);
    server.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"),
                         data.path(),
                         QStringLiteral("--argon2-memory"), QStringLiteral("19"), QStringLiteral("--argon2-iterations"),
                         QStringLiteral("2")});
    server.start();
    if (!server.waitForStarted(10000) || !QTest::qWaitFor([&] { return server.canReadLine(); }, 60000)) {
        std::fprintf(stderr, "brivane-server did not start\n");
        return 1;
    }
    static const QRegularExpression listening(QStringLiteral("^brivane-server listening on (https://\\S+/api)$"));
    const auto match = listening.match(QString::fromUtf8(server.readLine()).trimmed());
    if (!match.hasMatch())
        return 1;
    g_base = QUrl(match.captured(1));
    g_ca = data.filePath(QStringLiteral("tls/ca.pem"));
    // The program's path goes through a relay that can cut the line; the
    // store's own benchmarks talk to the service directly.
    ServiceRelay relay(quint16(g_base.port()));
    if (!relay.listen())
        return 1;
    g_relay = &relay;
    auto api = std::make_unique<Api>(g_base);
    api->addTrustedCaCertificates(g_ca);
    Api::setInstance(std::move(api));
    const QString email = QStringLiteral("bench@example.org");
    if (!QCoro::waitFor(Api::instance().register_(email, QStringLiteral("Bench"), QStringLiteral("secret-pass-1"))).ok()
        || !QCoro::waitFor(Api::instance().login(email, QStringLiteral("secret-pass-1"))).ok())
        return 1;
    g_user = QCoro::waitFor(Api::instance().getUser()).value()->id.value_or(0);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ControllerRegistry::instance().reset();
    Api::setInstance(nullptr);
    server.terminate();
    server.waitForFinished(20000);
    return 0;
}
