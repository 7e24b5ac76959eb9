// Exact money, the rounding rules and the reports built from them: tables of
// known results, worked out by hand from the fixture's logs.
#include "report_fixture.h"
#include "reports/money.h"
#include "reports/report.h"
#include "reports/report_texts.h"
#include "reports/rounding.h"

#include <QTest>

using namespace brivane;
using brivane::testing::ReportFixture;

// Checks billing arithmetic step by step: amounts to integer minor units, minutes to rounded
// minutes, then whole reports built from a fixture. Qt Test runs each slot ending in _data first
// and calls its namesake once per row, so columns are fetched by the names declared there, and
// enums travel as ints to be cast back. The class has no fields, and the report tests build their
// own fixture and filter, so the tests do not depend on each other's order. The report cases rest
// on the smaller rules: if a rounding or money test fails too, start there.
class TstReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Wire doubles become minor units on their decimal form, once.
    void moneyFromWire_data()
    {
        // The input is a double, but the expected value is an integer count of the currency's
        // smallest unit, where digits is the number of decimals: 12.3456 with 3 digits is 12345.6,
        // rounded to 12346.
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("digits");
        QTest::addColumn<qint64>("minor");
        QTest::newRow("whole dollars") << 3800.0 << 2 << qint64(380000);
        // Multiplying in binary gives 28.499999999999996, which would round to 28. Taken as the
        // decimal 0.285 it is exactly 28.5 cents and goes to 29; 1.005 in the next row has the
        // same trap.
        QTest::newRow("0.285 is not 28 cents") << 0.285 << 2 << qint64(29);
        QTest::newRow("1.005 half up") << 1.005 << 2 << qint64(101);
        // The sum is stored as 0.30000000000000004, and that tail must not add a cent.
        QTest::newRow("0.1 + 0.2 as typed") << (0.1 + 0.2) << 2 << qint64(30);
        // -1234.5 goes to -1235, not -1234, so a negative amount mirrors its positive twin.
        QTest::newRow("negative half away from zero") << -12.345 << 2 << qint64(-1235);
        QTest::newRow("yen has no decimals") << 1500.5 << 0 << qint64(1501);
        QTest::newRow("dinar has three") << 12.3456 << 3 << qint64(12346);
    }
    void moneyFromWire()
    {
        QFETCH(double, amount);
        QFETCH(int, digits);
        QFETCH(qint64, minor);
        QCOMPARE(money::fromDouble(amount, digits), std::optional<qint64>(minor));
    }

    // A value that cannot become an amount gives nullopt rather than 0, so a caller can tell it
    // from a real zero. 1e300 is finite, but its cents do not fit in a qint64.
    void moneyRejectsWhatIsNoAmount()
    {
        QCOMPARE(money::fromDouble(qQNaN(), 2), std::nullopt);
        QCOMPARE(money::fromDouble(qInf(), 2), std::nullopt);
        QCOMPARE(money::fromDouble(1e300, 2), std::nullopt);
    }

    void currencyDecimalsComeFromIcu()
    {
        QCOMPARE(money::minorDigits(QStringLiteral("USD")), 2);
        // Lower case is accepted as a currency code.
        QCOMPARE(money::minorDigits(QStringLiteral("try")), 2);
        QCOMPARE(money::minorDigits(QStringLiteral("JPY")), 0);
        QCOMPARE(money::minorDigits(QStringLiteral("KWD")), 3);
        QCOMPARE(money::minorDigits(QStringLiteral("")), 2);
        // A symbol is not a currency code, so the answer falls back to two decimals instead of
        // failing.
        QCOMPARE(money::minorDigits(QStringLiteral("$")), 2);
    }

    void moneyShownInTheLanguagesForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("en dollars") << "en" << qint64(380000) << 2 << "$" << "$3,800.00";
        QTest::newRow("tr lira") << "tr" << qint64(380000) << 2 << "₺" << "3.800,00 ₺";
        // The minus stands before the symbol. Putting "-100.50" into the pattern "%2%1" would give
        // "$-100.50", so the sign has to be handled apart from the digits.
        QTest::newRow("en negative") << "en" << qint64(-10050) << 2 << "$" << "-$100.50";
        QTest::newRow("tr small") << "tr" << qint64(5) << 2 << "₺" << "0,05 ₺";
        QTest::newRow("en yen") << "en" << qint64(1234567) << 0 << "¥" << "¥1,234,567";
        // This count of cents is beyond 32 bits, so a narrowing to int on the way to the text
        // would show here.
        QTest::newRow("en millions") << "en" << qint64(123456789012) << 2 << "$" << "$1,234,567,890.12";
    }
    void moneyShownInTheLanguagesForm()
    {
        QFETCH(QString, language);
        QFETCH(qint64, minor);
        QFETCH(int, digits);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        // %1 is the number and %2 the symbol. The pattern decides their order and the space
        // between them, while the locale decides the grouping and decimal marks.
        const QString pattern = language == QLatin1String("tr") ? QStringLiteral("%1 %2") : QStringLiteral("%2%1");
        QCOMPARE(money::format(minor, digits, symbol, QLocale(language), pattern), text);
    }

    // File output has a point as decimal mark, no grouping and no symbol, whatever the language.
    // For -5 with 2 digits the whole part is 0, which has no sign of its own, so the minus must be
    // kept separately to get "-0.05".
    void plainDecimalsForFiles()
    {
        QCOMPARE(money::plainDecimal(380000, 2), QStringLiteral("3800.00"));
        QCOMPARE(money::plainDecimal(-5, 2), QStringLiteral("-0.05"));
        QCOMPARE(money::plainDecimal(1501, 0), QStringLiteral("1501"));
        QCOMPARE(money::plainDecimal(12346, 3), QStringLiteral("12.346"));
    }

    void durationsInHoursAndMinutes()
    {
        ReportTexts en;
        en.locale = QLocale(QStringLiteral("en"));
        // 254 minutes are 4 x 60 + 14. Under an hour the hour part is dropped, but a full hour
        // keeps its "0 min".
        QCOMPARE(en.duration(254), QStringLiteral("4 h 14 min"));
        QCOMPARE(en.duration(45), QStringLiteral("45 min"));
        QCOMPARE(en.duration(0), QStringLiteral("0 min"));
        QCOMPARE(en.duration(60), QStringLiteral("1 h 0 min"));
        QCOMPARE(clockMinutes(254), QStringLiteral("4:14"));
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds; minutes and seconds are padded to two
        // digits, the hour is not.
        QCOMPARE(clockSeconds(3725), QStringLiteral("1:02:05"));
    }

    // Entries of 7, 8 and 52 minutes (67 in all) under every mode, interval
    // and scope: per entry the rounded entries are summed, on the total the
    // 67 minutes are rounded once.
    void roundingTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("perEntry");
        QTest::addColumn<int>("onTotal");
        // Position i in both arrays belongs to intervals[i] below, so the three lists must stay in
        // step. Example, up to 15: per entry 7, 8 and 52 become 15, 15 and 60, together 90; on the
        // total 67 becomes 75.
        const struct {
            RoundingMode mode;
            const char *name;
            int perEntry[7];
            int onTotal[7];
        } table[] = {
            {RoundingMode::None, "none", {67, 67, 67, 67, 67, 67, 67}, {67, 67, 67, 67, 67, 67, 67}},
            {RoundingMode::Up, "up", {67, 75, 78, 80, 90, 120, 180}, {67, 70, 72, 70, 75, 90, 120}},
            {RoundingMode::Nearest, "nearest", {67, 65, 66, 70, 60, 60, 60}, {67, 65, 66, 70, 60, 60, 60}},
            {RoundingMode::Down, "down", {67, 60, 60, 50, 45, 30, 0}, {67, 65, 66, 60, 60, 60, 60}},
        };
        const int intervals[7] = {1, 5, 6, 10, 15, 30, 60};
        // Four modes by seven intervals give 28 rows, each named after its mode and interval so
        // that a failure tells which cell is wrong.
        for (const auto &row : table) {
            for (int i = 0; i < 7; ++i) {
                QTest::addRow("%s to %d", row.name, intervals[i])
                    << static_cast<int>(row.mode) << intervals[i] << row.perEntry[i] << row.onTotal[i];
            }
        }
    }
    void roundingTable()
    {
        QFETCH(int, mode);
        QFETCH(int, interval);
        QFETCH(int, perEntry);
        QFETCH(int, onTotal);
        const qint64 entries[] = {7, 8, 52};
        // Both scopes get the same two inputs, the raw sum and the sum of entryMinutes, and
        // groupMinutes has to choose by the rule's scope. For up to 15 the raw sum is 67 in either
        // pass, but the answers are 90 and 75.
        for (const RoundingScope scope : {RoundingScope::Entry, RoundingScope::Total}) {
            const RoundingRule rule{static_cast<RoundingMode>(mode), interval, scope};
            qint64 raw = 0, entrySum = 0;
            for (const qint64 e : entries) {
                raw += e;
                entrySum += rule.entryMinutes(e);
            }
            QCOMPARE(rule.groupMinutes(raw, entrySum), scope == RoundingScope::Entry ? perEntry : onTotal);
        }
    }

    void roundingEdges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("an exact half goes up") << int(RoundingMode::Nearest) << 30 << qint64(15) << qint64(30);
        // Half of 15 is 7.5, so 7 falls to 0 while 8 would rise to 15.
        QTest::newRow("just under half goes down") << int(RoundingMode::Nearest) << 15 << qint64(7) << qint64(0);
        QTest::newRow("a multiple stays") << int(RoundingMode::Up) << 15 << qint64(45) << qint64(45);
        QTest::newRow("nothing stays nothing") << int(RoundingMode::Up) << 15 << qint64(0) << qint64(0);
        // 61 lies between 60 and 66, the neighbouring multiples of 6, and rounding up takes the
        // higher one.
        QTest::newRow("one minute over") << int(RoundingMode::Up) << 6 << qint64(61) << qint64(66);
        QTest::newRow("down under an hour") << int(RoundingMode::Down) << 60 << qint64(59) << qint64(0);
    }
    void roundingEdges()
    {
        QFETCH(int, mode);
        QFETCH(int, interval);
        QFETCH(qint64, minutes);
        QFETCH(qint64, rounded);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the initialiser at its commas.
        QCOMPARE((RoundingRule{static_cast<RoundingMode>(mode), interval, RoundingScope::Entry}.apply(minutes)),
                 rounded);
    }

    void secondsCountToTheNearestMinute()
    {
        QCOMPARE(minutesOfSeconds(0), 0);
        QCOMPARE(minutesOfSeconds(29), 0);
        // Half a minute already counts as one, so 30 to 89 seconds give 1 and 90 seconds give 2.
        QCOMPARE(minutesOfSeconds(30), 1);
        QCOMPARE(minutesOfSeconds(89), 1);
        QCOMPARE(minutesOfSeconds(90), 2);
        QCOMPARE(minutesOfSeconds(-5), 0);
    }

    // The service's words; what it may not send counts as no rounding.
    void rulesReadFromTheWire()
    {
        const auto rule = [](const char *mode, int minutes, const char *scope) {
            return RoundingRule::fromWire(
                ProjectBillingWire{QString::fromLatin1(mode), minutes, QString::fromLatin1(scope), true});
        };
        QCOMPARE(rule("up", 15, "total"), (RoundingRule{RoundingMode::Up, 15, RoundingScope::Total}));
        QCOMPARE(rule("down", 6, "entry"), (RoundingRule{RoundingMode::Down, 6, RoundingScope::Entry}));
        // An interval that is not accepted switches rounding off altogether; 7 is not replaced by
        // a nearby interval.
        QCOMPARE(rule("nearest", 7, "entry").mode, RoundingMode::None);
        QCOMPARE(rule("sideways", 15, "entry").mode, RoundingMode::None);
        // An unknown scope falls back to per entry, unlike an unknown mode, which becomes None.
        QCOMPARE(rule("up", 15, "weird").scope, RoundingScope::Entry);
    }

    // The fixture under several filters: billed minutes and amounts per
    // currency, the time kept out of billing and the number of groups.
    void reportCases_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("period");
        QTest::addColumn<qint64>("clientId");
        // False leaves out the billing choices: over the same days the dollar minutes fall from
        // 135 rounded to 118 as logged, and the 10 non-billable minutes become 0.
        QTest::addColumn<bool>("withBilling");
        QTest::addColumn<qint64>("usdMinutes");
        // The dollar rows all work out at 100 cents a minute, so 45 minutes are 4500.
        QTest::addColumn<qint64>("usdCents");
        QTest::addColumn<qint64>("tryMinutes");
        QTest::addColumn<qint64>("tryKurus");
        QTest::addColumn<qint64>("nonBillable");
        QTest::addColumn<int>("groups");
        const int day = int(ReportPeriod::Day), week = int(ReportPeriod::Week), month = int(ReportPeriod::Month),
                  range = int(ReportPeriod::Range);
        // Katalog's budget is shared over 198 billed minutes in all (its four
        // logs, 198 on the nearest 6): 48 minutes bill 10,000 x 48 / 198.
        QTest::newRow("January") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << month << qint64(0) << true
                                 << qint64(90) << qint64(9000) << qint64(48) << qint64(242424) << qint64(0) << 2;
        // Katalog's logs come to 45 minutes in January and 93 in February. Both lie exactly
        // halfway between multiples of 6 and go up, to 48 and 96, which is why the split by month
        // below bills 144 and the single range 138.
        QTest::newRow("February") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << month << qint64(0) << true
                                  << qint64(45) << qint64(4500) << qint64(96) << qint64(484848) << qint64(10) << 2;
        // Across the boundary by month, each month's total rounded apart...
        QTest::newRow("across the months by month")
            << QDate(2026, 1, 30) << QDate(2026, 2, 3) << month << qint64(0) << true << qint64(135) << qint64(13500)
            << qint64(144) << qint64(727272) << qint64(10) << 4;
        // ...and as one range, Katalog's 138 minutes rounded once.
        QTest::newRow("across the months as a range")
            << QDate(2026, 1, 30) << QDate(2026, 2, 3) << range << qint64(0) << true << qint64(135) << qint64(13500)
            << qint64(138) << qint64(696970) << qint64(10) << 2;
        // Two projects in each of two weeks make four groups. The cut now falls between 1 and 2
        // February, and Katalog's rounded weeks add up to 138 rather than the 144 of the split by
        // month.
        QTest::newRow("by week") << QDate(2026, 1, 26) << QDate(2026, 2, 8) << week << qint64(0) << true
                                 << qint64(135) << qint64(13500) << qint64(138) << qint64(696970) << qint64(10) << 4;
        QTest::newRow("one day") << QDate(2026, 1, 31) << QDate(2026, 1, 31) << day << qint64(0) << true << qint64(30)
                                 << qint64(3000) << qint64(48) << qint64(242424) << qint64(0) << 2;
        QTest::newRow("one client") << QDate(2026, 1, 30) << QDate(2026, 2, 3) << range << ReportFixture::birlik
                                    << true << qint64(0) << qint64(0) << qint64(138) << qint64(696970) << qint64(0)
                                    << 1;
        // Without billing choices every log bills its own minutes.
        QTest::newRow("no billing choices") << QDate(2026, 1, 30) << QDate(2026, 2, 3) << range << qint64(0) << false
                                            << qint64(118) << qint64(11800) << qint64(138) << qint64(696970)
                                            << qint64(0) << 2;
        // A period without logs yields no groups at all, not groups filled with zeros.
        QTest::newRow("nothing in range") << QDate(2026, 4, 1) << QDate(2026, 4, 30) << month << qint64(0) << true
                                          << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << 0;
    }
    void reportCases()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, period);
        QFETCH(qint64, clientId);
        QFETCH(bool, withBilling);
        QFETCH(qint64, usdMinutes);
        QFETCH(qint64, usdCents);
        QFETCH(qint64, tryMinutes);
        QFETCH(qint64, tryKurus);
        QFETCH(qint64, nonBillable);
        QFETCH(int, groups);

        const ReportFixture fixture;
        ReportFilter filter;
        filter.from = from;
        filter.to = to;
        filter.period = static_cast<ReportPeriod>(period);
        // A clientId of 0 in the table means every client, so the filter's field is left
        // untouched.
        if (clientId)
            filter.clientId = clientId;
        const Report report = buildReport(fixture.sources(withBilling), filter);

        // A currency missing from the totals comes back as an empty sum, so rows that expect zero
        // need no special case.
        const auto sumOf = [&](const QString &code) {
            for (const ReportSum &s : report.totals) {
                if (s.currency.code == code)
                    return s;
            }
            return ReportSum{};
        };
        QCOMPARE(sumOf(QStringLiteral("USD")).billableMinutes, usdMinutes);
        QCOMPARE(sumOf(QStringLiteral("USD")).amountMinor, usdCents);
        QCOMPARE(sumOf(QStringLiteral("TRY")).billableMinutes, tryMinutes);
        QCOMPARE(sumOf(QStringLiteral("TRY")).amountMinor, tryKurus);
        QCOMPARE(report.nonBillableMinutes, nonBillable);
        QCOMPARE(int(report.groups.size()), groups);
        // Minutes may be added across currencies.
        QCOMPARE(report.billableMinutes, usdMinutes + tryMinutes);

        // Every total is the sum of the rows under it.
        qint64 groupAmounts = 0;
        for (const ReportGroup &g : report.groups) {
            const ReportProject &p = report.projects[std::size_t(g.project)];
            qint64 entryAmounts = 0, entryMinutes = 0;
            // A group owns an unbroken run of the entries list, given by its first index and a
            // count, so reordering entries after grouping would break this.
            for (int e = g.firstEntry; e < g.firstEntry + g.entryCount; ++e) {
                const ReportEntry &entry = report.entries[std::size_t(e)];
                // The group's own index is found from its address, which works only because g is a
                // reference into the vector and not a copy.
                QCOMPARE(entry.group, int(&g - report.groups.data()));
                QVERIFY(entry.date >= g.periodStart && entry.date <= g.periodEnd);
                if (entry.billable)
                    entryMinutes += entry.roundedMinutes;
                entryAmounts += entry.amountMinor.value_or(0);
                // Under the Total scope minutes are rounded once for the group, so no single entry
                // has an amount; non-billable entries have none under either scope.
                QCOMPARE(entry.amountMinor.has_value(), entry.billable && p.rule.scope == RoundingScope::Entry);
            }
            // Only per-entry rounding lets a group be checked by adding up its entries.
            if (p.rule.scope == RoundingScope::Entry) {
                QCOMPARE(g.amountMinor, entryAmounts);
                QCOMPARE(g.billableMinutes, entryMinutes);
            }
            groupAmounts += g.amountMinor;
        }
        qint64 totals = 0;
        for (const ReportSum &s : report.totals)
            totals += s.amountMinor;
        // Cents and kurus are mixed here, so the figure is no real amount; it only proves that
        // nothing was lost or counted twice between groups and totals.
        QCOMPARE(totals, groupAmounts);
    }

    // The client with a Turkish name sorts by its name, the raw seconds of a
    // log are kept as they were, and the lira is found by its symbol.
    void entriesKeepTheirRawTime()
    {
        const ReportFixture fixture;
        ReportFilter filter;
        filter.from = QDate(2026, 1, 30);
        filter.to = QDate(2026, 2, 3);
        filter.period = ReportPeriod::Range;
        const Report report = buildReport(fixture.sources(), filter);
        QCOMPARE(report.clients.size(), std::size_t(2));
        QCOMPARE(report.clients[0].clientName, QStringLiteral("Acme"));
        QCOMPARE(report.clients[1].clientName, QStringLiteral("Birlik Yayınları"));
        // 1270 seconds are 21 minutes and 10 seconds, so 21 raw minutes, billed as 30 and worth
        // 3000 cents. The indexes here rely on the report's entry order.
        const ReportEntry &fixes = report.entries[1];
        QCOMPARE(fixes.logId, 2);
        QCOMPARE(fixes.rawSeconds, 1270);
        QCOMPARE(fixes.rawMinutes, 21);
        QCOMPARE(fixes.roundedMinutes, 30);
        QCOMPARE(fixes.amountMinor, std::optional<qint64>(3000));
        const ReportEntry &call = report.entries[2];
        QVERIFY(!call.billable);
        QCOMPARE(call.amountMinor, std::nullopt);
        // Entries follow the order of the clients, so the last one belongs to the second client,
        // who is billed in lira.
        QCOMPARE(report.projects[std::size_t(report.entries.back().project)].currency.code, QStringLiteral("TRY"));
        // Building the report must leave the source log as it was, seconds included.
        QCOMPARE(fixture.logs[1]->second, std::optional<qint64>(1270));
    }

    // Weeks start on the locale's first day: Sunday splits differently.
    void weeksFollowTheFirstDay()
    {
        ReportFilter filter;
        filter.period = ReportPeriod::Week;
        filter.firstDayOfWeek = Qt::Monday;
        // 1 February 2026 is a Sunday: the last day of a week that starts on Monday, but the first
        // day of one that starts on Sunday.
        QCOMPARE(periodStartOf(QDate(2026, 2, 1), filter), QDate(2026, 1, 26));
        filter.firstDayOfWeek = Qt::Sunday;
        QCOMPARE(periodStartOf(QDate(2026, 2, 1), filter), QDate(2026, 2, 1));
        QCOMPARE(periodEndOf(QDate(2026, 2, 1), filter), QDate(2026, 2, 7));
        filter.period = ReportPeriod::Month;
        // The start of the month is worked out first and handed to periodEndOf; 2024 is a leap
        // year, so the end is the 29th.
        QCOMPARE(periodEndOf(periodStartOf(QDate(2024, 2, 10), filter), filter), QDate(2024, 2, 29));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TstReportEngine)
#include "tst_report_engine.moc"
