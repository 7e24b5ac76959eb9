// The sorted list of a data controller through creations, updates and
// deletes (example mode: the list alone, no service), including changes made
// to its model behind the controller's back: after every step the list is in
// newest-first order and holds exactly the expected ids.

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

#include <QCoroTask>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace brivane;

namespace {
const QDateTime kBase(QDate(2024, 6, 1), QTime(12, 0));

// A larger daysBack means an older entry. Price and currency stay unset, because these tests look
// at id and date alone.
RecordPtr<TransactionObject> transaction(qint64 id, int daysBack)
{
    auto t = std::make_shared<TransactionObject>();
    t->id = id;
    t->date = kBase.addDays(-daysBack);
    t->name = QStringLiteral("T%1").arg(id);
    return t;
}

// Ids 1..20, dated so that a sort does not keep their order.
RecordList<TransactionObject> shuffledList()
{
    RecordList<TransactionObject> out;
    // 7 and 20 share no factor, so the ages are the numbers 0 to 19, once each, and no two entries
    // tie. Id 1 is 7 days old, id 2 is 14, id 3 is 1 and id 20 is 0.
    for (qint64 id = 1; id <= 20; ++id)
        out.push_back(transaction(id, int((id * 7) % 20)));
    return out;
}

// Ascending ids, whatever the order of the list. A missing id shows up as -1, which no row
// expects.
QList<qint64> sortedIds(const RecordList<TransactionObject> &list)
{
    QList<qint64> ids;
    for (const auto &t : list)
        ids.append(t->id.value_or(-1));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The comparison is handed over the other way round, so is_sorted checks for descending keys;
// equal keys may stand in either order. Each entry must have a date, because it is dereferenced.
bool newestFirst(const RecordList<TransactionObject> &list)
{
    return std::is_sorted(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return TransactionController::wallClockKey(*b->date) < TransactionController::wallClockKey(*a->date);
    });
}

QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 id = first; id <= last; ++id)
        out.append(id);
    return out;
}

QList<qint64> without(QList<qint64> ids, qint64 id)
{
    ids.removeAll(id);
    return ids;
}

using Step = std::function<void(TransactionController &)>;

// Runs the event loop until the task has ended, so one step is complete before the next begins.
void waitFor(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace

class TestSortedList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so example mode is on by the time the test body
    // builds its TransactionController.
    void init()
    {
        ControllerRegistry::instance().reset();
        auto *auth = ControllerRegistry::instance().put<CoreAuthController>(std::make_unique<CoreAuthController>(), true);
        auth->setExampleMode(true);
    }
    void cleanup() { ControllerRegistry::instance().reset(); }

    // Steps are stored as functions because the controller they work on is built later, by the
    // test body. The created column counts further ids that cannot be named in advance.
    void keepsOrderAndIds_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<int>("created");
        const QList<qint64> all = range(1, 20);

        // Id 5 starts 15 days back and moves to 40, past the oldest entry at 19. The replacement
        // is a different object, so it has to be matched by id.
        QTest::newRow("update with a moved copy")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(5, 40))); }}
            << all << 0;
        QTest::newRow("update of the listed entry edited in place")
            << QList<Step>{[](TransactionController &c) {
                   // This is the listed record itself, so the new date disturbs the order before
                   // the controller hears of it. The entry goes from 9 days back to newest.
                   auto listed = c.findTransaction(7);
                   listed->date = kBase.addDays(3);
                   waitFor(c.updateTransaction(listed));
               }}
            << all << 0;
        QTest::newRow("delete")
            << QList<Step>{[](TransactionController &c) { waitFor(c.deleteTransaction(c.findTransaction(9))); }}
            << without(all, 9) << 0;
        // Id 5 lands at 19 days, level with id 17 (17 * 7 % 20 = 19), so equal dates occur too. Id
        // 3 is deleted after being replaced, so the lookup has to find the replacement.
        QTest::newRow("several changes in a row")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(3, 1))); },
                           [](TransactionController &c) { waitFor(c.deleteTransaction(c.findTransaction(4))); },
                           [](TransactionController &c) { waitFor(c.updateTransaction(transaction(5, 19))); },
                           [](TransactionController &c) { waitFor(c.deleteTransaction(c.findTransaction(3))); }}
            << QList<qint64>{1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20} << 0;
        // Changes the controller did not make itself, after one of its own
        // (which has it look the ids up once).
        QTest::newRow("list replaced behind the controller")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(1, 3))); },
                           [](TransactionController &c) {
                               // Ages are id % 10, so 110 is the newest although it stands last.
                               // No id from the old list returns, so earlier lookups no longer
                               // apply.
                               RecordList<TransactionObject> other;
                               for (qint64 id = 101; id <= 110; ++id)
                                   other.push_back(transaction(id, int(id % 10)));
                               c.transactionsModel()->reset(other);
                           },
                           [](TransactionController &c) { waitFor(c.deleteTransaction(c.findTransaction(104))); },
                           [](TransactionController &c) { waitFor(c.updateTransaction(transaction(106, 30))); }}
            << QList<qint64>{101, 102, 103, 105, 106, 107, 108, 109, 110} << 0;
        // Id 50 goes straight into the model, yet the controller has to find and delete it.
        QTest::newRow("entry appended behind the controller")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(1, 3))); },
                           [](TransactionController &c) { c.transactionsModel()->append(transaction(50, 2)); },
                           [](TransactionController &c) { waitFor(c.deleteTransaction(c.findTransaction(50))); },
                           [](TransactionController &c) { waitFor(c.updateTransaction(transaction(2, 8))); }}
            << all << 0;
        QTest::newRow("id changed in place and shown")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(1, 3))); },
                           [](TransactionController &c) {
                               // The record keeps its place under another id. The update for 80
                               // must then replace it, not add a second entry.
                               auto listed = c.findTransaction(8);
                               listed->id = 80;
                               c.transactionsModel()->refresh(listed.get());
                           },
                           [](TransactionController &c) { waitFor(c.updateTransaction(transaction(80, 11))); }}
            << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 80} << 0;
        // Before the update id 6 is listed at 2 and at 25 days back. It is expected once, so both
        // entries have to give way to the new one.
        QTest::newRow("an id listed twice is replaced once")
            << QList<Step>{[](TransactionController &c) { waitFor(c.updateTransaction(transaction(1, 3))); },
                           [](TransactionController &c) { c.transactionsModel()->append(transaction(6, 25)); },
                           [](TransactionController &c) { waitFor(c.updateTransaction(transaction(6, 0))); }}
            << all << 0;
        // Example-mode creations get random ids: the listed ids are the old
        // ones and two more.
        QTest::newRow("created entries take their place")
            << QList<Step>{[](TransactionController &c) { (void)waitFor(c.createTransaction(transaction(0, 4))); },
                           [](TransactionController &c) { (void)waitFor(c.createTransaction(transaction(0, 50))); }}
            << all << 2;
    }

    void keepsOrderAndIds()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<qint64>, expected);
        QFETCH(int, created);
        TransactionController controller;
        controller.transactionsModel()->reset(shuffledList());
        controller.sortTransactions();
        // A change behind the controller's back may leave the list out of
        // order; the controller's own next change puts it in order again.
        for (const Step &step : steps)
            step(controller);
        QVERIFY(newestFirst(controller.transactions()));
        QList<qint64> listed = sortedIds(controller.transactions());
        QCOMPARE(listed.size(), expected.size() + created);
        // Each expected id takes out one occurrence, so a duplicate cannot stand in for a missing
        // id. As the sizes matched, what remains are the created entries.
        for (qint64 id : expected)
            QVERIFY2(listed.removeOne(id), qPrintable(QString::number(id)));
        QCOMPARE(controller.transactionsModel()->rowCount(), int(expected.size() + created));
    }
};

QTEST_GUILESS_MAIN(TestSortedList)
#include "tst_sorted_list.moc"
