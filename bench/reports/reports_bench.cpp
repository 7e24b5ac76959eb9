// A year of a busy freelancer's time, 100,000 work logs over 200 projects of
// 40 clients in two currencies, half of the projects rounded per entry and
// half on their totals, some logs kept out of billing: the report of the
// whole year by month, and the rows and CSV the export writes from it.
#include "reports/billing_source.h"
#include "reports/report.h"
#include "reports/report_export.h"
#include "reports/report_rows.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <memory>

using namespace brivane;

namespace {

// Answers billing questions from two hash tables that Year fills. An id without an entry gives
// nullopt rather than a default, so the report code has to cope with both answers.
class Billing : public BillingSource
{
public:
    QHash<qint64, ProjectBillingWire> projects;
    QHash<qint64, bool> logs;
    std::optional<ProjectBillingWire> projectBilling(qint64 id) const override
    {
        const auto it = projects.constFind(id);
        return it == projects.constEnd() ? std::nullopt : std::optional(*it);
    }
    std::optional<bool> logBillable(qint64 id) const override
    {
        const auto it = logs.constFind(id);
        return it == logs.constEnd() ? std::nullopt : std::optional(*it);
    }
};

// The data set, with every value derived from a loop index instead of a random generator, so two
// runs with the same logCount measure the same work.
struct Year
{
    RecordList<Client> clients;
    RecordList<Project> projects;
    RecordList<LogObject> logs;
    RecordList<Currency> currencies;
    Billing billing;

    explicit Year(int logCount)
    {
        const char *modes[] = {"up", "nearest", "down", "none"};
        const int intervals[] = {1, 5, 6, 10, 15, 30, 60};
        for (int c = 1; c <= 40; ++c) {
            auto client = std::make_shared<Client>();
            client->id = c;
            client->name = QStringLiteral("Client %1").arg(c);
            clients.push_back(client);
        }
        for (int p = 1; p <= 200; ++p) {
            auto project = std::make_shared<Project>();
            project->id = 1000 + p;
            project->name = QStringLiteral("Project %1").arg(p);
            // Client ids run from 1 to 40 and each gets five projects: project 39 goes to client
            // 40, project 40 wraps round to client 1.
            project->clientId = 1 + p % 40;
            // Every third project has a fixed budget and no hourly rate; the others have a rate
            // between 35.5 and 51.5 and no budget.
            if (p % 3 == 0)
                project->totalBudget = 5000.0 + p;
            else
                project->hourlyRate = 35.5 + p % 17;
            project->currencySymbol = p % 2 ? QStringLiteral("$") : QStringLiteral("₺");
            projects.push_back(project);
            // Parity ties the mode to the scope: odd projects round per entry with "nearest" or
            // "none", even ones on the total with "up" or "down". Project 1, for example, gets
            // "nearest", 5, "entry".
            billing.projects.insert(*project->id,
                                    ProjectBillingWire{QString::fromLatin1(modes[p % 4]), intervals[p % 7],
                                                       p % 2 ? QStringLiteral("entry") : QStringLiteral("total"), true});
        }
        // The symbols are the two the projects carry; they go through fromUtf8 because the lira
        // sign is not in Latin-1.
        for (const auto &[id, code, symbol] : {std::tuple{1, "USD", "$"}, std::tuple{2, "TRY", "₺"}}) {
            auto currency = std::make_shared<Currency>();
            currency->id = id;
            currency->code = QString::fromLatin1(code);
            currency->symbols = QString::fromUtf8(symbol);
            currencies.push_back(currency);
        }
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
        for (int i = 0; i < logCount; ++i) {
            auto log = std::make_shared<LogObject>();
            log->id = i + 1;
            // 7919 shares no factor with 200, so any 200 consecutive logs touch each project once.
            // The product is an int and fits for i up to 271181.
            log->projectId = 1001 + (i * 7919) % 200;
            // With 100,000 logs the last one starts on 31 December at 22:54:45, still inside the
            // filter; with 10,000 they reach only 6 February, so that run fills two months.
            log->date = start.addSecs(qint64(i) * 315); // spread over the year
            log->second = 60 + (i * 37) % 7200;
            log->title = QStringLiteral("Work %1").arg(i);
            logs.push_back(log);
            // Only logs 1, 12, 23 and so on have an entry, and it is false; for the rest
            // logBillable returns nullopt.
            if (i % 11 == 0)
                billing.logs.insert(i + 1, false);
        }
    }

    // Holds a pointer to this object's billing member, so the Year must outlive the result.
    [[nodiscard]] ReportSources sources() const { return ReportSources{logs, projects, clients, currencies, &billing}; }
};

ReportFilter wholeYear()
{
    ReportFilter filter;
    filter.from = QDate(2026, 1, 1);
    filter.to = QDate(2026, 12, 31);
    filter.period = ReportPeriod::Month;
    return filter;
}

void BM_ReportOfAYear(benchmark::State &state)
{
    const Year year(static_cast<int>(state.range(0)));
    const ReportFilter filter = wholeYear();
    for (auto _ : state) {
        Report report = buildReport(year.sources(), filter);
        benchmark::DoNotOptimize(report.totals.data());
    }
    // Counts work logs, so the rate reads as logs per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReportOfAYear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReportRowsAndCsv(benchmark::State &state)
{
    const Year year(static_cast<int>(state.range(0)));
    // Built once before the loop, which leaves only reportCsv in the timing.
    const Report report = buildReport(year.sources(), wholeYear());
    const ReportTexts texts;
    for (auto _ : state) {
        QByteArray csv = reportCsv(report, texts);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReportRowsAndCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
