// The dashboard of a freelancer with years of history against the same
// dashboard with a handful of records, in a real 1280 x 800 window: the
// first frame of the dashboard route (its controller computing the balance,
// the counts, the last week's minutes, the charts' series and the owed
// list, and the screen being built and drawn), and one step of the period
// and of the currency (the balance and the charts recomputed and drawn).
//
// The lists come through the real sign-in path: the program starts with a
// stored session and loads them from a local HTTPS service, as it would
// from brivane-server; only then is anything timed.
//
//   cmake --preset bench && cmake --build --preset bench --target bench_dashboard
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/bench/dashboard/bench_dashboard

#include "app_harness.h"
#include "controllers/dashboard_page_controller.h"
#include "data_controllers/log_controller.h"
#include "local_store/local_store.h"
#include "data_controllers/transaction_controller.h"
#include "records_json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace brivane;
using namespace brivane::testing;

namespace {

constexpr int kProjects = 1000;
constexpr int kClients = 250;

const QJsonObject kCurrencies[] = {json::currency(1, QStringLiteral("USD"), QStringLiteral("$")),
                                   json::currency(2, QStringLiteral("EUR"), QStringLiteral("€")),
                                   json::currency(3, QStringLiteral("TRY"), QStringLiteral("₺"))};

QString day(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// `transactions` over the last five years in three currencies, every type
// and status; a tenth as many work logs over the last year; on up to 1,000
// projects of up to 250 clients.
struct History {
    QJsonArray clients, projects, transactions, logs;

    History(int transactionCount, int logCount)
    {
        std::mt19937 random(42);
        const QDate today = QDate::currentDate();
        const int clientCount = std::min(kClients, std::max(1, transactionCount / 4));
        const int projectCount = std::min(kProjects, std::max(1, transactionCount / 2));
        for (int i = 1; i <= clientCount; ++i)
            clients.append(json::client(i, QStringLiteral("Client %1").arg(i)));
        for (int i = 1; i <= projectCount; ++i)
            projects.append(json::project(i, QStringLiteral("Project %1").arg(i), (i - 1) % clientCount + 1));
        static const char *statuses[] = {"Pending", "Paid", "Canceled"};
        for (int i = 1; i <= transactionCount; ++i) {
            const bool income = random() % 3 != 0;
            const QString price = QString::number((income ? 1 : -1) * static_cast<double>(random() % 500000) / 100.0);
            transactions.append(json::transaction(
                i, QStringLiteral("Invoice %1").arg(i), price, income ? QStringLiteral("income") : QStringLiteral("outcome"),
                QLatin1String(statuses[random() % 3]), day(today.addDays(-static_cast<int>(random() % (5 * 365)))),
                static_cast<qint64>(random() % projectCount) + 1, kCurrencies[random() % 3]));
        }
        for (int i = 1; i <= logCount; ++i)
            logs.append(json::log(i, static_cast<qint64>(random() % projectCount) + 1, 60 + random() % 14400,
                                  day(today.addDays(-static_cast<int>(random() % 365)))));
    }
};

// One signed-in program in a window, its lists loaded.
class SignedIn
{
public:
    SignedIn(int transactionCount, int logCount)
    {
        const History history(transactionCount, logCount);
        app.reset({{"seen", true}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.answer("GET", "/currencies/", 200,
                   json::envelope(QJsonArray{kCurrencies[0], kCurrencies[1], kCurrencies[2]}));
        app.answer("GET", "/clients/", 200, json::envelope(history.clients));
        app.answer("GET", "/projects/", 200, json::envelope(history.projects));
        app.answer("GET", "/transactions/", 200, json::envelope(history.transactions));
        app.answer("GET", "/logs/", 200, json::envelope(history.logs));
        if (!app.startWindow())
            qFatal("the window did not start");
        const bool loaded = QTest::qWaitFor(
            [&] {
                auto *transactions = Get::find<TransactionController>();
                auto *logs = Get::find<LogController>();
                return transactions && logs && transactions->transactions().size() == std::size_t(transactionCount)
                    && logs->logs().size() == std::size_t(logCount) && app.screenName() == QLatin1String("dashboardScreen");
            },
            600000);
        if (!loaded || !app.settle())
            qFatal("the lists did not load");
    }
    ~SignedIn() { app.tearDown(); }

    // Runs the event loop until `done` holds and a frame has been drawn
    // since, which is when a user sees the result.
    bool frameAfter(const std::function<bool()> &done)
    {
        if (!QTest::qWaitFor(done, 60000))
            return false;
        QSignalSpy frame(app.view.get(), &QQuickWindow::frameSwapped);
        app.view->update();
        return frame.wait(10000) || !frame.isEmpty();
    }

    AppHarness app;
};

void setCounters(benchmark::State &state)
{
    state.counters["transactions"] = static_cast<double>(state.range(0));
    state.counters["logs"] = static_cast<double>(state.range(1));
}

// The dashboard route opened from another screen: a new controller computes
// every figure and series, and the screen is built and drawn.
void BM_DashboardFirstFrame(benchmark::State &state)
{
    SignedIn program(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Router::instance().replaceAll(QStringLiteral("/settings"));
        if (!program.frameAfter([&] { return program.app.screenName() == QLatin1String("settingsScreen"); })
            || !program.app.settle())
            state.SkipWithError("the settings screen did not open");
        state.ResumeTiming();
        Router::instance().replaceAll(QStringLiteral("/dashboard"));
        if (!program.frameAfter([&] { return program.app.screenName() == QLatin1String("dashboardScreen"); }))
            state.SkipWithError("the dashboard did not open");
    }
    setCounters(state);
}

// One press of the period button or of the currency button on an open
// dashboard, until the new figures are drawn.
template <bool Currency>
void BM_DashboardStep(benchmark::State &state)
{
    SignedIn program(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto *page = Get::find<DashboardPageController>();
    for (auto _ : state) {
        const QString balance = page->balanceString();
        const int period = page->dashboardReportDay();
        if constexpr (Currency)
            page->changeCurrency();
        else
            page->changeDashbordReportDay();
        // The step has been taken (the balance shows the next currency, or
        // the period is the next one) and what follows from it drawn.
        if (!program.frameAfter([&] {
                return Currency ? page->balanceString() != balance : page->dashboardReportDay() != period;
            }))
            state.SkipWithError("the step was not taken");
    }
    setCounters(state);
}

// A start with a stored session until the dashboard shows its figures,
// with the history in the account's local store and a service that answers
// the changes feed with nothing new (and every full list empty, so a start
// that read the lists instead would never show the history).
void BM_StartFromLocalStore(benchmark::State &state)
{
    const int transactionCount = static_cast<int>(state.range(0));
    const int logCount = static_cast<int>(state.range(1));
    const History history(transactionCount, logCount);
    constexpr qint64 kRevision = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        AppHarness app;
        app.reset({{"seen", true}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        app.platform.paths->tempDir = data.path();
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.answer("GET", "/currencies/", 200,
                   json::envelope(QJsonArray{kCurrencies[0], kCurrencies[1], kCurrencies[2]}));
        {
            auto opened = LocalStore::open(data.path(), Api::instance().baseUrl(), kUser.value("id").toInteger());
            if (!opened.ok())
                qFatal("the local store did not open");
            std::vector<ChangeEntry> entries;
            const auto add = [&](const char *kind, const QJsonArray &records) {
                for (const QJsonValue &record : records)
                    entries.push_back({QLatin1String(kind), record[QLatin1String("id")].toInteger(), 1, false,
                                       record.toObject()});
            };
            if (transactionCount > 0) {
                add("client", history.clients);
                add("project", history.projects);
                add("transaction", history.transactions);
                add("log", history.logs);
            }
            if (!opened.value()->applyFeed(entries, transactionCount > 0 ? kRevision : 0).ok())
                qFatal("the local store did not take the history");
        }
        const QByteArray since = "/changes?since=" + QByteArray::number(transactionCount > 0 ? kRevision : 0)
                                 + "&limit=500";
        app.answer("GET", since, 200,
                   QJsonObject{{"data", QJsonObject{{"revision", transactionCount > 0 ? kRevision : 0},
                                                    {"more", false},
                                                    {"changes", QJsonArray{}}}}});
        state.ResumeTiming();
        if (!app.startWindow())
            state.SkipWithError("the window did not start");
        const bool shown = QTest::qWaitFor(
            [&] {
                auto *transactions = Get::find<TransactionController>();
                auto *logs = Get::find<LogController>();
                return transactions && logs && transactions->transactions().size() == std::size_t(transactionCount)
                    && logs->logs().size() == std::size_t(logCount) && app.screenName() == QLatin1String("dashboardScreen")
                    && Get::find<DashboardPageController>();
            },
            60000);
        QSignalSpy frame(app.view.get(), &QQuickWindow::frameSwapped);
        app.view->update();
        if (!shown || !(frame.wait(10000) || !frame.isEmpty()))
            state.SkipWithError("the dashboard did not show the stored history");
        state.PauseTiming();
        app.settle();
        app.tearDown();
        state.ResumeTiming();
    }
    setCounters(state);
}

BENCHMARK(BM_StartFromLocalStore)
    ->Args({0, 0})
    ->Args({10000, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({10, 10})->Args({100000, 10000})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DashboardFirstFrame)->Apply(sizes)->Iterations(20);
BENCHMARK_TEMPLATE(BM_DashboardStep, false)->Name("BM_DashboardPeriodStep")->Apply(sizes)->Iterations(40);
BENCHMARK_TEMPLATE(BM_DashboardStep, true)->Name("BM_DashboardCurrencyStep")->Apply(sizes)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The dashboard's charts are Qt Charts: they need a QApplication.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
