// The list paths the screens hit on every change, at the sizes a busy
// freelancer reaches after years: 100,000 transactions, 10,000 clients.
// Each benchmark runs at several sizes and reports the fitted complexity,
// so a quadratic step shows up as such instead of as a slow number.
#include "controllers/dashboard_page_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace brivane;

namespace {

// A fixed present: the generated dates are counted back from it and the balance benchmarks pass it
// on, so their input is the same on whichever day the program runs.
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));
// With 1,000 projects dealt out in turn to 250 clients, each client gets four (client 1 has
// projects 1, 251, 501 and 751), or about 400 entries of a list of 100,000.
constexpr int kProjects = 1000;
constexpr int kClients = 250;

// Fills the id and the symbol only; other fields keep their defaults. The literal is read as
// UTF-8, which "€" and "₺" need.
Currency currency(qint64 id, const char *symbol)
{
    Currency c;
    c.id = id;
    c.symbols = QString::fromUtf8(symbol);
    return c;
}

// Transactions spread over five years, three currencies, every status, on
// 1,000 projects of 250 clients; shuffled, as a service may send them.
RecordList<TransactionObject> makeTransactions(int n)
{
    // The fixed seed gives the same list on every run, and a shorter list is the start of a longer
    // one, because n only bounds the loop. Adding, removing or reordering a draw below changes all
    // the data after it, and figures taken before and after are then no longer comparable.
    std::mt19937 random(42);
    const Currency currencies[] = {currency(1, "$"), currency(2, "€"), currency(3, "₺")};
    RecordList<TransactionObject> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto t = std::make_shared<TransactionObject>();
        t->id = i + 1;
        const bool income = random() % 3 != 0;
        // The sign follows the type drawn above, two incomes to one outcome on average. A draw of
        // 123456 gives 1234.56 or -1234.56.
        t->price = (income ? 1.0 : -1.0) * static_cast<double>(random() % 500000) / 100.0;
        t->type = income ? IncomeType::income : IncomeType::outcome;
        t->status = static_cast<TransactionStatus>(random() % 3);
        t->currency = currencies[random() % 3];
        // The generator returns an unsigned number, so the cast has to come before the minus;
        // negated as unsigned it would wrap round instead of going back in time. The span is
        // 157,680,000 seconds, and no entry is later than kNow.
        t->date = kNow.addSecs(-static_cast<qint64>(random() % (5 * 365 * 86400)));
        // Ids run from 1 to kProjects, the same range makeProjects() hands out, so every entry has
        // a project there.
        t->projectId = static_cast<qint64>(random() % kProjects) + 1;
        t->name = QStringLiteral("Invoice %1").arg(i);
        out.push_back(std::move(t));
    }
    return out;
}

RecordList<Project> makeProjects()
{
    RecordList<Project> out;
    for (int i = 0; i < kProjects; ++i) {
        auto p = std::make_shared<Project>();
        p->id = i + 1;
        // Keeps client ids within 1 to kClients: project 250 belongs to client 250 and project 251
        // to client 1 again.
        p->clientId = i % kClients + 1;
        out.push_back(std::move(p));
    }
    return out;
}

RecordList<Client> makeClients(int n)
{
    std::mt19937 random(7);
    // Lower and upper case initials and letters outside ASCII, so the sort is measured on more
    // than plain capitals.
    const QStringList first{QStringLiteral("anna"), QStringLiteral("Bora"), QStringLiteral("Çağla"),
                            QStringLiteral("david"), QStringLiteral("Élise"), QStringLiteral("Fatih"),
                            QStringLiteral("greta"), QStringLiteral("Hakan")};
    RecordList<Client> out;
    for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<Client>();
        c->id = i + 1;
        // Eight first names over 10,000 clients make about 1,250 of each, so many comparisons run
        // past the first name into the number. Equal full names can occur.
        c->name = first[static_cast<int>(random() % first.size())] + QStringLiteral(" %1").arg(random() % 100000);
        out.push_back(std::move(c));
    }
    return out;
}

void BM_Balance(benchmark::State &state)
{
    const auto transactions = makeTransactions(static_cast<int>(state.range(0)));
    const Currency dollar = currency(1, "$");
    for (auto _ : state)
        benchmark::DoNotOptimize(DashboardPageController::balanceText(transactions, dollar, 30, kNow));
    state.SetComplexityN(state.range(0));
}

// Differs from BM_Balance only in passing 0 where that passes 30, on the same seeded list and
// currency, so the two can be compared size by size.
void BM_BalanceAllTimes(benchmark::State &state)
{
    const auto transactions = makeTransactions(static_cast<int>(state.range(0)));
    const Currency dollar = currency(1, "$");
    for (auto _ : state)
        benchmark::DoNotOptimize(DashboardPageController::balanceText(transactions, dollar, 0, kNow));
    state.SetComplexityN(state.range(0));
}

// A load: the whole list replaced from the service's answer, then sorted.
void BM_SortTransactionsNewestFirst(benchmark::State &state)
{
    const auto shuffled = makeTransactions(static_cast<int>(state.range(0)));
    TransactionController controller;
    for (auto _ : state) {
        // The unsorted order is put back before each sort, off the clock. Without this the second
        // iteration would already start from a sorted list.
        state.PauseTiming();
        controller.transactionsModel()->reset(shuffled);
        state.ResumeTiming();
        controller.sortTransactions();
    }
    state.SetComplexityN(state.range(0));
}

// The sort after one creation: the list is already in order but one entry.
void BM_SortAfterOneCreation(benchmark::State &state)
{
    TransactionController controller;
    controller.transactionsModel()->reset(makeTransactions(static_cast<int>(state.range(0))));
    controller.sortTransactions();
    // A copy of the record, not another pointer to it, so changing its date below leaves the
    // listed entry alone.
    auto fresh = std::make_shared<TransactionObject>(*controller.transactions().back());
    for (auto _ : state) {
        state.PauseTiming();
        // No generated date is later than kNow, so the entry belongs at the newest end, while
        // append adds it at the other: it has the whole list to cross.
        fresh->date = kNow;
        controller.transactionsModel()->append(fresh);
        state.ResumeTiming();
        controller.sortTransactions();
        state.PauseTiming();
        // Matches by pointer, since the copy carries the id of the entry it was made from and a
        // match by id would take out both. The list is back at its starting length for the next
        // iteration.
        controller.transactionsModel()->removeIf([&](const RecordPtr<TransactionObject> &t) { return t == fresh; });
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// One creation, update and delete through the controller, as the forms and
// the delete button do it (in example mode, so no request is part of the
// figure): each keeps the newest-first order by a binary-search insert or a
// removal, never a sort.
class SortedListFixture
{
public:
    explicit SortedListFixture(int n)
    {
        // Starts from an empty registry, so no controller of an earlier benchmark plays a part.
        // The auth controller is registered and in example mode before the transaction controller
        // is made.
        ControllerRegistry::instance().reset();
        auto *auth = ControllerRegistry::instance().put<CoreAuthController>(std::make_unique<CoreAuthController>(), true);
        auth->setExampleMode(true);
        controller = std::make_unique<TransactionController>();
        controller->transactionsModel()->reset(makeTransactions(n));
        // The generated list is shuffled, and an insert by binary search finds the right place
        // only in a list that is already in order.
        controller->sortTransactions();
    }
    ~SortedListFixture()
    {
        // The transaction controller goes first, while the auth controller is still registered.
        controller.reset();
        ControllerRegistry::instance().reset();
    }
    // A copy of an entry from the middle of the list, dated `at`.
    RecordPtr<TransactionObject> freshCopy(const QDateTime &at) const
    {
        // Needs a list that isn't empty. The copy keeps the id of the middle entry, so an update
        // made with it names a record that is in the list.
        auto fresh = std::make_shared<TransactionObject>(*controller->transactions()[controller->transactions().size() / 2]);
        fresh->date = at;
        return fresh;
    }
    bool inOrder() const
    {
        const auto &list = controller->transactions();
        // The arguments are compared the wrong way round on purpose, which makes the order
        // descending: keys 9, 5, 5, 2 pass and 5, 9 fails. Every entry must have a date, as it is
        // dereferenced unchecked.
        return std::is_sorted(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return TransactionController::wallClockKey(*b->date) < TransactionController::wallClockKey(*a->date);
        });
    }
    std::unique_ptr<TransactionController> controller;
};

void BM_CreateOneTransaction(benchmark::State &state)
{
    SortedListFixture fixture(static_cast<int>(state.range(0)));
    // About half of the 1,825 days the entries span, so the insert lands near the middle of the
    // list and not at an end.
    const QDateTime middle = kNow.addDays(-900);
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = fixture.freshCopy(middle);
        state.ResumeTiming();
        (void)QCoro::waitFor(fixture.controller->createTransaction(fresh));
        state.PauseTiming();
        // By pointer again, to spare the entry the copy was made from.
        fixture.controller->transactionsModel()->removeIf([&](const RecordPtr<TransactionObject> &t) { return t == fresh; });
        state.ResumeTiming();
    }
    if (!fixture.inOrder())
        state.SkipWithError("the list is out of order");
    state.SetComplexityN(state.range(0));
}

void BM_UpdateOneTransaction(benchmark::State &state)
{
    SortedListFixture fixture(static_cast<int>(state.range(0)));
    // Moves the date 37 days further back at each step and wraps at 1,800: 0, 37, 74 and so on,
    // with step 49 (1,813) giving 13 days. The dates thus stay within the five years of the list.
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An edit that moves the entry: another date each time.
        auto edited = fixture.freshCopy(kNow.addDays(-(step++ * 37) % 1800));
        state.ResumeTiming();
        QCoro::waitFor(fixture.controller->updateTransaction(edited));
    }
    // The edited entries are still in the list here, so the check covers the places they were
    // moved to.
    if (!fixture.inOrder())
        state.SkipWithError("the list is out of order");
    state.SetComplexityN(state.range(0));
}

void BM_DeleteOneTransactionThroughController(benchmark::State &state)
{
    SortedListFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Holds its own pointer to the record, which therefore outlives the deletion and can be
        // handed back below.
        const auto victim = fixture.controller->transactions()[fixture.controller->transactions().size() / 2];
        QCoro::waitFor(fixture.controller->deleteTransaction(victim));
        // Puts the entry back off the clock, so each deletion meets a list of the same length.
        state.PauseTiming();
        (void)QCoro::waitFor(fixture.controller->createTransaction(victim));
        state.ResumeTiming();
    }
    if (!fixture.inOrder())
        state.SkipWithError("the list is out of order");
    state.SetComplexityN(state.range(0));
}

void BM_TransactionsByClient(benchmark::State &state)
{
    ControllerRegistry::instance().reset();
    // The generated transactions carry a project id and no client, so which client they belong to
    // is known only from these project records.
    auto *projects = ControllerRegistry::instance().put<ProjectController>(std::make_unique<ProjectController>(), true);
    projects->projectsModel()->reset(makeProjects());
    TransactionController controller;
    controller.transactionsModel()->reset(makeTransactions(static_cast<int>(state.range(0))));
    qint64 client = 1;
    for (auto _ : state) {
        controller.getTransactionsByClient(client);
        benchmark::DoNotOptimize(controller.clientTransactions().size());
        // Takes the clients in turn, 1 to 250 and then 1 again, so the figure doesn't rest on a
        // single client's entries.
        client = client % kClients + 1;
    }
    state.SetComplexityN(state.range(0));
    ControllerRegistry::instance().reset();
}

// Times the model's removal by itself, on an unsorted list and without the controller's delete
// path.
void BM_DeleteOneTransaction(benchmark::State &state)
{
    TransactionController controller;
    controller.transactionsModel()->reset(makeTransactions(static_cast<int>(state.range(0))));
    const auto victim = controller.transactions()[controller.transactions().size() / 2];
    for (auto _ : state) {
        controller.transactionsModel()->removeIf([&](const RecordPtr<TransactionObject> &t) { return t->id == victim->id; });
        state.PauseTiming();
        // The entry returns at the end, not to the middle, so from the second iteration on the
        // match is the last entry.
        controller.transactionsModel()->append(victim);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortClients(benchmark::State &state)
{
    const auto shuffled = makeClients(static_cast<int>(state.range(0)));
    ClientController controller;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unsorted order off the clock, as in the transaction sort.
        controller.clientsModel()->reset(shuffled);
        state.ResumeTiming();
        controller.sortClients();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// The range gives 1,000, the powers of four from 1,024 to 65,536, and 100,000. The curve named in
// Complexity is the only one fitted, so a step that grows faster shows as a large RMS beside the
// coefficient.
BENCHMARK(BM_Balance)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceAllTimes)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTransactionsNewestFirst)
    ->RangeMultiplier(4)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAfterOneCreation)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionsByClient)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOneTransaction)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// Linear although the search is logarithmic, because an insert or removal in a contiguous list
// still shifts the entries behind it.
BENCHMARK(BM_CreateOneTransaction)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateOneTransaction)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteOneTransactionThroughController)->RangeMultiplier(4)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortClients)->RangeMultiplier(4)->Range(100, 10000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to exist before the benchmarks run: QCoro::waitFor may spin a Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left is a mistake; stopping here
    // saves a long run with the wrong settings.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
