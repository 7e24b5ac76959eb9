// The forms' own checks, before anything is sent: the service's lengths,
// amounts in the interface language's form, date order, and what a failed
// save says. Each case in English and Turkish where the language matters.
#include "global_components/form_rules.h"
#include "translations.h"

#include <QCoroTask>
#include <QTest>

using namespace brivane;
using namespace brivane::form_rules;

// Qt Test fills a table from each _data() function and runs the function of the same name once per
// row. Expected messages are kept as translation keys and looked up by t(), so a test must choose
// the language before it works out either side of a comparison. That choice sits in
// allTranslations(), shared by the whole run, and every test therefore sets it again instead of
// relying on what the last row left.
class TstFormRules : public QObject
{
    Q_OBJECT

    static QString t(const QString &key) { return key.isEmpty() ? QString() : allTranslations().text(key); }
    // Blocks until the language change has finished, so the caller's next line already reads the
    // new texts.
    static void useLanguage(const QString &code) { QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(code))); }

private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("transaction"); // else a rate or budget
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("messageKey"); // "" when accepted
        // The same characters change meaning with the language: "75,50" is a valid rate in Turkish
        // and a format error in English. Zero and the empty text pass as a rate but are refused as
        // a transaction amount, each with its own message. The two too-large rows hold the same
        // number, 1 with 13 zeros, once plain and once with Turkish grouping.
        const struct {
            const char *language;
            bool transaction;
            const char *typed, *key;
        } cases[] = {
            {"tr", false, "75,50", ""},
            {"tr", false, "75.50", "numberFormatInvalid"},
            {"en", false, "75.50", ""},
            {"en", false, "75,50", "numberFormatInvalid"},
            {"en", false, "", ""}, // a rate may stay empty
            {"en", false, "0", ""},
            {"en", false, "-5", "numberNotNegative"},
            {"tr", true, "1.500,50", ""},
            {"en", true, "1,500.50", ""},
            {"en", true, "1.500,50", "numberFormatInvalid"},
            {"tr", true, "abc", "numberFormatInvalid"},
            {"en", true, "-250", "amountWithoutSign"},
            {"tr", true, "-250", "amountWithoutSign"},
            {"en", true, "0", "amountAboveZero"},
            {"tr", true, "0,00", "amountAboveZero"},
            {"en", true, "", "fieldIsRequired"},
            {"en", true, "10000000000000", "numberTooLarge"},
            {"tr", false, "10.000.000.000.000", "numberTooLarge"},
        };
        for (const auto &c : cases) {
            // The row name joins language, kind and typed text, as in "tr amount -250", because
            // the same text comes back under the other language.
            QTest::addRow("%s %s %s", c.language, c.transaction ? "amount" : "rate", c.typed)
                << QString::fromLatin1(c.language) << c.transaction << QString::fromUtf8(c.typed)
                << QString::fromLatin1(c.key);
        }
    }

    void amounts()
    {
        QFETCH(QString, language);
        QFETCH(bool, transaction);
        QFETCH(QString, typed);
        QFETCH(QString, messageKey);
        useLanguage(language);
        // amount() returns the rule as a callable; it is built after the language is set, as is
        // the expected text.
        const auto rule = amount(transaction ? Amount::AboveZero : Amount::ZeroAllowed);
        // An accepted input gives an empty message, and t() returns an empty string for the empty
        // key without a lookup.
        QCOMPARE(rule(typed), t(messageKey));
    }

    void texts_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("required");
        QTest::addColumn<int>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("messageKey");
        // Lengths are built from the constants, so the rows move with the limit. The limit itself
        // is allowed; one more character is not.
        QTest::newRow("name at the limit") << kNameMax << true << 0 << QString(kNameMax, QLatin1Char('a')) << "";
        QTest::newRow("name one over") << kNameMax << true << 0 << QString(kNameMax + 1, QLatin1Char('a')) << "textTooLong";
        // Three spaces are well within the length but count as nothing typed.
        QTest::newRow("name of spaces") << kNameMax << true << 0 << "   " << "fieldIsRequired";
        QTest::newRow("optional empty") << kPhoneMax << false << 0 << "" << "";
        QTest::newRow("phone one over") << kPhoneMax << false << 0 << QString(kPhoneMax + 1, QLatin1Char('5')) << "textTooLong";
        QTest::newRow("email at the limit") << kEmailMax << false << 0 << QString(kEmailMax, QLatin1Char('e')) << "";
        QTest::newRow("note one over") << kNoteMax << false << 0 << QString(kNoteMax + 1, QLatin1Char('n')) << "textTooLong";
        // The service counts characters: 200 emoji are 400 UTF-16 units.
        QString emoji;
        // Appended one at a time: QString's fill constructor repeats a single UTF-16 unit, and
        // this character takes two.
        for (int i = 0; i < kNameMax; ++i)
            emoji += QString::fromUtf8("😀");
        QTest::newRow("name of 200 emoji") << kNameMax << true << 0 << emoji << "";
        // The minimum is inclusive: two letters fall short of 3, three pass. Rows with 0 have no
        // lower limit.
        QTest::newRow("title too short") << kNameMax << true << 3 << "Ab" << "enterMoreLetter3";
        QTest::newRow("title of three") << kNameMax << true << 3 << "Abc" << "";
    }

    void texts()
    {
        QFETCH(int, max);
        QFETCH(bool, required);
        QFETCH(int, min);
        QFETCH(QString, typed);
        QFETCH(QString, messageKey);
        for (const char *language : {"en", "tr"}) {
            useLanguage(QString::fromLatin1(language));
            QString expected = t(messageKey);
            // The length message names its limit in place of %1; a text without the mark, or an
            // empty one, stays as it is.
            expected.replace(QStringLiteral("%1"), QString::number(max));
            QCOMPARE(text(max, required, min)(typed), expected);
        }
    }

    void dateOrderRefusesAStartAfterTheEnd_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("refused");
        const QDateTime day(QDate(2024, 3, 5), QTime(10, 0));
        QTest::newRow("before") << day << day.addDays(1) << false;
        // Starts at 11:00 and ends at 10:00 on one day, yet is accepted: the order is judged by
        // the day, not the hour.
        QTest::newRow("same day, later hour") << day.addSecs(3600) << day << false;
        QTest::newRow("after") << day.addDays(1) << day << true;
        QTest::newRow("no end") << day << QDateTime() << false;
        QTest::newRow("no start") << QDateTime() << day << false;
    }

    void dateOrderRefusesAStartAfterTheEnd()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, refused);
        useLanguage(QStringLiteral("tr"));
        // The table has plain QDateTime columns, so a missing date travels as an invalid one and
        // becomes an empty optional here.
        auto optional = [](const QDateTime &d) { return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt; };
        QCOMPARE(dateOrder(optional(start), optional(end)), refused ? t(QStringLiteral("startAfterEnd")) : QString());
    }

    void everyFailedSaveSaysWhy_data()
    {
        // The error kind goes through the table as an int and is cast back when the ApiError is
        // built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("messageKey");
        // The technical message, here "connection refused", must not show: the expected text is
        // the translated one alone.
        QTest::newRow("unreachable") << int(ApiErrorKind::Network) << "connection refused" << "saveFailedNetwork";
        QTest::newRow("timed out") << int(ApiErrorKind::Timeout) << "" << "saveFailedTimeout";
        QTest::newRow("signed out") << int(ApiErrorKind::NoSession) << "" << "saveFailedSession";
        QTest::newRow("unreadable") << int(ApiErrorKind::Malformed) << "bad json" << "saveFailedOther";
        QTest::newRow("refused without text") << int(ApiErrorKind::Refused) << "" << "saveFailedOther";
    }

    void everyFailedSaveSaysWhy()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, messageKey);
        for (const char *language : {"en", "tr"}) {
            useLanguage(QString::fromLatin1(language));
            const QString said = saveFailure(ApiError{ApiErrorKind(kind), 0, message});
            QCOMPARE(said, t(messageKey));
            // If a translation were empty, both sides of the comparison above would match; this
            // catches it.
            QVERIFY(!said.isEmpty());
        }
        // A refusal carries the service's own words.
        useLanguage(QStringLiteral("en"));
        QCOMPARE(saveFailure(ApiError{ApiErrorKind::Refused, 422, QStringLiteral("Name taken")}),
                 QStringLiteral("Not saved: Name taken"));
    }
};

QTEST_GUILESS_MAIN(TstFormRules)
#include "tst_form_rules.moc"
