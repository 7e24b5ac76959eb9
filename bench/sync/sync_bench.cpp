// The client's side of working without the service: queueing changes in
// the local store (each one committed with full syncs) and replaying 500
// waiting creations, one at a time, against a real brivane-server on
// loopback TLS, and a pull of the changes feed after one change elsewhere.

#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "local_store/change_queue.h"
#include "local_store/changes_feed.h"
#include "services/api.h"
#include "translations.h"

#include <QCoreApplication>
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

QJsonObject client(int i)
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Client %1").arg(i)},
                       {QStringLiteral("email"), QStringLiteral("c%1@example.org").arg(i)}};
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
    auto api = std::make_unique<Api>(g_base);
    api->addTrustedCaCertificates(data.filePath(QStringLiteral("tls/ca.pem")));
    Api::setInstance(std::move(api));
    const QString email = QStringLiteral("bench@example.org");
    if (!QCoro::waitFor(Api::instance().register_(email, QStringLiteral("Bench"), QStringLiteral("secret-pass-1"))).ok()
        || !QCoro::waitFor(Api::instance().login(email, QStringLiteral("secret-pass-1"))).ok())
        return 1;
    g_user = QCoro::waitFor(Api::instance().getUser()).value()->id.value_or(0);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Api::setInstance(nullptr);
    server.terminate();
    server.waitForFinished(20000);
    return 0;
}
