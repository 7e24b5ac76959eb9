// Decoding a large transaction list: the bare JSON parse against building
// every TransactionObject from the same bytes, both through a QJsonDocument
// (one record at a time from the parsed tree) and the way the REST client
// reads a list (readRecordList: in place, one element at a time).
#include "model/transaction_object.h"
#include "services/list_reading.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

using namespace brivane;

namespace {
QByteArray transactionList(int count)
{
    QByteArray json("{\"data\":[");
    // With five-digit ids an entry takes at most 259 characters and a comma, so 260 each lets the
    // buffer fill without growing.
    json.reserve(count * 260);
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        // Entry 1 becomes "Invoice 1" with price "-1.5", type outcome, date 2024-02-02 and project
        // 1. Days stop at 28, so every month has them. The price is a JSON string, so building a
        // record includes reading a number from text.
        json += QStringLiteral(R"({"id":%1,"name":"Invoice %1","price":"%2","currency":{"id":1,"name":"US Dollar",)"
                               R"("code":"USD","symbols":"$"},"type":"%3","status":"Paid","date":"2024-%4-%5",)"
                               R"("project_id":%6,"project":{"id":%6,"name":"Project %6","client_id":3,"status":"Active"}})")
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

const QByteArray &fixture()
{
    // Built on the first call and then shared by all benchmarks. Each calls fixture() before its
    // loop, which keeps the building out of the timing. The count is repeated in the counters and
    // in the size check of BM_ListReader, so change them together.
    static const QByteArray bytes = transactionList(100000);
    return bytes;
}

// Drops every Qt message, so logging costs nothing in the figures; a warning raised during a run
// is lost as well.
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_JsonParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = fixture();
    for (auto _ : state) {
        // The parsed tree is also destroyed within the iteration, so the figure includes freeing
        // it.
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const QJsonArray data = document.object().value(QStringLiteral("data")).toArray();
        benchmark::DoNotOptimize(data.size());
    }
    state.counters["records"] = 100000;
    // The two flags turn the count into seconds per record: an iteration of 200 ms gives 0.2 /
    // 100,000, or 2 microseconds.
    state.counters["per_record"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_JsonParseAndRecords(benchmark::State &state)
{
    const QByteArray &bytes = fixture();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const QJsonArray data = document.object().value(QStringLiteral("data")).toArray();
        std::vector<TransactionObject> records;
        // Reserved up front, so the figure has no regrowing of the vector in it. The parsed tree
        // stays alive beside the records until the iteration ends.
        records.reserve(data.size());
        for (const auto &value : data)
            records.push_back(TransactionObject::fromMysqlDatabase(value.toObject()));
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = 100000;
    state.counters["per_record"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Bytes the allocator has handed out and not had back.
double heapInUse()
{
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so a big list
    // would be missed without the sum.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

void BM_ListReader(benchmark::State &state)
{
    const QByteArray &bytes = fixture();
    const QByteArray contentType("application/json; charset=utf-8");
    {
        // What the loaded list holds, measured once outside the timing.
        const double before = heapInUse();
        // Must still be alive when the heap is read on the next line. The enclosing block then
        // frees it before the timed loop starts.
        const auto held = readRecordList<TransactionObject>(bytes, contentType);
        state.counters["list_bytes_per_record"] = (heapInUse() - before) / double(held.size());
    }
    for (auto _ : state) {
        const auto records = readRecordList<TransactionObject>(bytes, contentType);
        // A reader that stopped early would look fast, so a short list ends the benchmark with an
        // error instead of a figure.
        if (records.size() != 100000) {
            state.SkipWithError("incomplete list");
            return;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = 100000;
    state.counters["per_record"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// At least three seconds each, as one pass over 100,000 records is long and a short run would
// average only a few.
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_JsonParseAndRecords)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ListReader)->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Installed before any benchmark runs, so all three are measured without log output.
    qInstallMessageHandler(silence);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
