// The report's filters without a window: stepping periods across month and
// year ends, ranges, a client's choice clearing another client's project,
// and the form kept between runs (with what an older or damaged entry holds).
#include "reports/report_filters.h"

#include <QTest>

using namespace brivane;

// Checks ReportFilters through its public calls alone: a period or range is set, then the
// resulting first and last day are compared with dates worked out by hand. The helper at() brings
// a fresh object to a chosen period and anchor, and the step, range and storage tests start from
// it. Qt Test runs steps() once for each row of steps_data(). No state is shared between the
// tests, so their order does not matter.
class TestReportFilters : public QObject
{
    Q_OBJECT

    static ReportFilters at(ReportPeriod period, QDate from, QDate to = {})
    {
        ReportFilters f;
        // A missing end becomes a one-day range, so the day, week and month rows need to give only
        // an anchor.
        f.setRange(from, to.isValid() ? to : from);
        f.setPeriod(ReportPeriod::Month); // leave the range, keep its start as the anchor
        f.setPeriod(period);
        // Entering Range takes over the span shown, here the whole month, so the wanted dates must
        // be set again. The end has no fallback this time: a caller asking for Range must pass
        // both dates.
        if (period == ReportPeriod::Range)
            f.setRange(from, to);
        return f;
    }

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<QDate>("rangeTo");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const int day = int(ReportPeriod::Day), week = int(ReportPeriod::Week), month = int(ReportPeriod::Month),
                  range = int(ReportPeriod::Range);
        QTest::newRow("the next day over a year end")
            << day << QDate(2026, 12, 31) << QDate() << 1 << QDate(2027, 1, 1) << QDate(2027, 1, 1);
        // 4 February 2026 is a Wednesday in the week of 2 to 8 February, so one step back gives 26
        // January to 1 February.
        QTest::newRow("the week before, Monday to Sunday")
            << week << QDate(2026, 2, 4) << QDate() << -1 << QDate(2026, 1, 26) << QDate(2026, 2, 1);
        QTest::newRow("from the 31st to a short month")
            << month << QDate(2026, 1, 31) << QDate() << 1 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("a leap February") << month << QDate(2024, 3, 15) << QDate() << -1 << QDate(2024, 2, 1)
                                         << QDate(2024, 2, 29);
        // Both ends count: 30 January to 3 February is five days, so the next range starts on 4
        // February and ends on the 8th.
        QTest::newRow("a range moves by its length")
            << range << QDate(2026, 1, 30) << QDate(2026, 2, 3) << 1 << QDate(2026, 2, 4) << QDate(2026, 2, 8);
    }
    void steps()
    {
        QFETCH(int, period);
        QFETCH(QDate, anchor);
        QFETCH(QDate, rangeTo);
        QFETCH(int, direction);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ReportFilters f = at(static_cast<ReportPeriod>(period), anchor, rangeTo);
        f.step(direction);
        QCOMPARE(f.from(), from);
        QCOMPARE(f.to(), to);
    }

    void aRangeStartsAsTheShownPeriodAndRefusesToRunBackwards()
    {
        ReportFilters f = at(ReportPeriod::Month, QDate(2026, 2, 10));
        f.setPeriod(ReportPeriod::Range);
        QCOMPARE(f.from(), QDate(2026, 2, 1));
        QCOMPARE(f.to(), QDate(2026, 2, 28));
        QVERIFY(!f.setRange(QDate(2026, 3, 5), QDate(2026, 3, 1)));
        QVERIFY(!f.setRange(QDate(), QDate(2026, 3, 1)));
        QCOMPARE(f.to(), QDate(2026, 2, 28));
    }

    void anotherClientForgetsTheProject()
    {
        ReportFilters f;
        f.setClientId(11);
        f.setProjectId(21);
        // Setting the same client again must keep the project; only a different id drops it.
        f.setClientId(11);
        QCOMPARE(f.projectId(), std::optional<qint64>(21));
        f.setClientId(12);
        QCOMPARE(f.projectId(), std::nullopt);
    }

    void keptBetweenRuns()
    {
        ReportFilters f = at(ReportPeriod::Range, QDate(2026, 1, 30), QDate(2026, 2, 3));
        f.setClientId(11);
        f.setProjectId(21);
        ReportFilters back;
        QVERIFY(back.fromText(f.toText()));
        QCOMPARE(back.filter().from, f.filter().from);
        QCOMPARE(back.filter().to, f.filter().to);
        QCOMPARE(back.period(), ReportPeriod::Range);
        QCOMPARE(back.clientId(), std::optional<qint64>(11));
        QCOMPARE(back.projectId(), std::optional<qint64>(21));

        // What cannot be read leaves the filters as they were.
        for (const char *text : {"", "not json", R"({"period":"year","from":"2026-01-01","to":"2026-01-31"})",
                                 R"({"period":"month","from":"2026-02-01","to":"2026-01-01"})",
                                 R"({"period":"day","from":"yesterday","to":"2026-01-01"})"}) {
            // A fresh copy for each text, compared whole afterwards, shows up a half-applied
            // entry, such as a valid "month" taken over before its reversed dates are refused.
            ReportFilters kept = f;
            QVERIFY2(!kept.fromText(QString::fromLatin1(text)), text);
            QVERIFY2(kept == f, text);
        }
    }
};

QTEST_GUILESS_MAIN(TestReportFilters)
#include "tst_report_filters.moc"
