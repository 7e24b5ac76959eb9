// Fetching a 100,000-entry transaction list through Api: request, loopback
// TLS, decoding and building every TransactionObject, as a data controller
// does after sign-in. The scripted HTTPS peer serves the list from a child
// process (this program started with --serve), so the figures of this
// process (time on its threads, memory, peak) are the client's alone.

#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "services/api.h"
#include "services/response_decoding.h"
#include "test_https_peer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace brivane;
using namespace brivane::testing;

namespace {
constexpr int kCount = 100000;

// The shape brivane-server sends: every transaction with its currency and
// its project nested.
QByteArray transactionList(int count)
{
    QByteArray json("{\"data\":[");
    json.reserve(count * 300);
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        json += QStringLiteral("{\"id\":%1,\"name\":\"Invoice %1\",\"price\":\"%2\",\"currency\":{\"id\":1,"
                               "\"name\":\"Euro\",\"code\":\"EUR\",\"symbols\":\"\u20AC\"},\"type\":\"%3\","
                               "\"status\":\"Paid\",\"date\":\"2024-%4-%5 14:30:00\",\"project_id\":%6,"
                               "\"project\":{\"id\":%6,\"name\":\"Project %6\",\"client_id\":3,"
                               "\"hourly_rate\":\"45.50\",\"currency\":\"EUR\",\"status\":\"Active\"}}")
                    .arg(i)
                    .arg(i % 2 ? -(i % 900) - 0.5 : (i % 1200) + 0.25)
                    .arg(i % 2 ? QStringLiteral("outcome") : QStringLiteral("income"))
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 50)
                    .toUtf8();
    }
    json += "]}";
    return json;
}

const QByteArray &body()
{
    static const QByteArray bytes = transactionList(kCount);
    return bytes;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not yet had back. Unlike the
// resident size it drops when memory is freed, so it shows what a list holds.
double heapInUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The child process serving the list; its first line of output is
// "<base address> <body size>".
class PeerProcess
{
public:
    PeerProcess()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(-1);
        const QList<QByteArray> line = m_process.readLine().trimmed().split(' ');
        baseUrl = QUrl(QString::fromUtf8(line.value(0)));
        bodyBytes = line.value(1).toLongLong();
    }
    ~PeerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
    QUrl baseUrl;
    qint64 bodyBytes = 0;

private:
    QProcess m_process;
};

void BM_FetchTransactions(benchmark::State &state)
{
    FakePlatform platform;
    platform.install();
    PreferenceStore::instance().resetForTests();
    QCoro::waitFor(SharedPreference().setToken(QStringLiteral("Bearer bench")));
    PeerProcess peer;
    if (!peer.baseUrl.isValid() || peer.bodyBytes == 0) {
        state.SkipWithError("the serving process did not start");
        return;
    }
    Api api(peer.baseUrl);
    api.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());

    const double rssBefore = residentMiB();
    const double heapBefore = heapInUseMiB();
    RecordList<TransactionObject> held;
    for (auto _ : state) {
        held.clear(); // the previous list goes before the next arrives, as on a reload
        held = QCoro::waitFor(api.getTransactions()).valueOr({});
        if (held.size() != std::size_t(kCount)) {
            state.SkipWithError("incomplete list");
            return;
        }
    }
    const double bodyMiB = double(peer.bodyBytes) / (1024.0 * 1024.0);
    const double peak = peakResidentMiB();
    const double heapHolding = heapInUseMiB();
    held.clear();
    const double heapWithout = heapInUseMiB();
    state.counters["records"] = kCount;
    state.counters["body_MiB"] = bodyMiB;
    state.counters["rss_before_MiB"] = rssBefore;
    state.counters["peak_rss_MiB"] = peak;
    // How far the fetch raised the peak, in bodies.
    state.counters["peak_growth_bodies"] = (peak - rssBefore) / bodyMiB;
    // What the list itself holds: the heap with it minus the heap without it.
    state.counters["list_heap_MiB"] = heapHolding - heapWithout;
    state.counters["list_bytes_per_record"] = (heapHolding - heapWithout) * 1024.0 * 1024.0 / kCount;
    // What the network stack keeps after a fetch (connection, TLS session).
    state.counters["kept_by_network_MiB"] = heapWithout - heapBefore;
    state.SetBytesProcessed(state.iterations() * peer.bodyBytes);
}

void BM_DecodeBody(benchmark::State &state)
{
    body(); // built once, outside the timing
    const QByteArray contentType = state.range(0) ? QByteArray("application/json; charset=utf-8")
                                                   : QByteArray("application/json");
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJsonBody(body(), contentType));
    state.SetLabel(state.range(0) ? "charset=utf-8" : "no charset (ISO-8859-1)");
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    state.SetBytesProcessed(state.iterations() * body().size());
}
} // namespace

// The fetch spans two threads (Qt runs HTTP on its own), so wall time is the figure.
BENCHMARK(BM_FetchTransactions)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_DecodeBody)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestHttpsPeer peer;
    peer.expect("GET", "/transactions/").respond(200, body()).times(-1);
    std::printf("%s %lld\n", peer.baseUrl().toString().toUtf8().constData(), static_cast<long long>(body().size()));
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
