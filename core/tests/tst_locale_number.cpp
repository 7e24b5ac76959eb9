// The one reading of typed numbers: every text a form may get, in both
// interface languages, and what it must read as (or why it is refused).
#include "helpers/locale_number.h"

#include <QTest>

using namespace brivane;

// Declares the enum to Qt's meta-type system so it can travel through a QTest data column. The
// macro belongs outside any namespace, hence the qualified name, and before the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(brivane::LocaleNumber::Problem)

class TstLocaleNumber : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this with reads() by the _data suffix, calls it first, then runs reads() once
    // for each row added here.
    void reads_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<LocaleNumber::Problem>("problem");
        using P = LocaleNumber::Problem;
        // Grouping is checked, not just stripped: in English "1,500" reads as 1500 because three
        // digits follow the comma, while "1,5" is Malformed. A minus counts as Negative only
        // before a readable number, so "-250" is Negative but "-abc" is Malformed.
        const struct {
            const char *language, *text;
            // Refused texts carry 0 here as a filler; reads() never compares it.
            double value;
            P problem;
        } cases[] = {
            // Turkish: comma decimals, dot grouping.
            {"tr", "75,50", 75.5, P::None},
            {"tr", "1.500,50", 1500.5, P::None},
            {"tr", "1500,50", 1500.5, P::None},
            {"tr", "1.234.567", 1234567, P::None},
            {"tr", "0,5", 0.5, P::None},
            {"tr", ",5", 0.5, P::None},
            {"tr", "  42  ", 42, P::None},
            {"tr", "0", 0, P::None},
            // A dot is grouping in Turkish: "75.50" is no grouping of threes.
            {"tr", "75.50", 0, P::Malformed},
            {"tr", "1,500.50", 0, P::Malformed},
            {"tr", "1.50.000", 0, P::Malformed},
            {"tr", "1,2,3", 0, P::Malformed},
            {"tr", "75,", 0, P::Malformed},
            // English: dot decimals, comma grouping.
            {"en", "75.50", 75.5, P::None},
            {"en", "1,500.50", 1500.5, P::None},
            {"en", "1500.50", 1500.5, P::None},
            {"en", "1,500", 1500, P::None},
            {"en", ".25", 0.25, P::None},
            {"en", "75,50", 0, P::Malformed},
            {"en", "1.500,50", 0, P::Malformed},
            {"en", "1,5", 0, P::Malformed},
            // Neither language takes letters, signs, spaces inside, exponents,
            // other digits or currency marks.
            {"en", "abc", 0, P::Malformed},
            {"tr", "abc", 0, P::Malformed},
            {"en", "12abc", 0, P::Malformed},
            {"en", "1 500", 0, P::Malformed},
            {"en", "1e5", 0, P::Malformed},
            {"en", "+5", 0, P::Malformed},
            {"en", "$30", 0, P::Malformed},
            {"en", "USD30.00", 0, P::Malformed},
            {"en", "٣", 0, P::Malformed},
            {"en", ".", 0, P::Malformed},
            {"en", "1.2.3", 0, P::Malformed},
            // The direction of money comes from its type, never a sign.
            {"en", "-250", 0, P::Negative},
            {"tr", "-250", 0, P::Negative},
            {"tr", "- 1.500,50", 0, P::Negative},
            {"en", "−250", 0, P::Negative},
            {"en", "-abc", 0, P::Malformed},
            {"en", "", 0, P::Empty},
            {"tr", "   ", 0, P::Empty},
            // The service's bound.
            {"en", "9,999,999,999,999.99", 9999999999999.99, P::None},
            {"en", "10000000000000", 0, P::TooLarge},
            {"tr", "10.000.000.000.000", 0, P::TooLarge},
        };
        for (const auto &c : cases) {
            // The name joins language and text because some texts, such as "abc" and "-250", occur
            // under both languages. The values must be streamed in the order and types of the
            // columns above. The text needs fromUtf8: the Arabic digit and the long minus take
            // several bytes, which Latin-1 would split into unrelated characters.
            QTest::addRow("%s %s", c.language, c.text)
                << QString::fromLatin1(c.language) << QString::fromUtf8(c.text) << c.value << c.problem;
        }
    }

    void reads()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(LocaleNumber::Problem, problem);
        const LocaleNumber::Reading reading = LocaleNumber::read(text, NumberFormat::forLanguage(language));
        QCOMPARE(reading.problem, problem);
        // A number is present exactly when there is no problem, so a refused text can't hand a
        // half-read value to its caller.
        QCOMPARE(reading.value.has_value(), problem == LocaleNumber::Problem::None);
        // Refused rows end here, with nothing to dereference. QCOMPARE matches doubles within a
        // small relative tolerance, not bit for bit.
        if (reading.value)
            QCOMPARE(*reading.value, value);
    }

    // Each text is the exact form write() must give, which read() must then accept.
    void writesAndReadsBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A fraction is padded to two decimals: 1500.5 becomes "1,500.50".
        QTest::newRow("en fraction") << "en" << 1500.5 << "1,500.50";
        QTest::newRow("tr fraction") << "tr" << 1500.5 << "1.500,50";
        QTest::newRow("tr rate") << "tr" << 75.5 << "75,50";
        // Whole numbers get grouping but no decimal part.
        QTest::newRow("en whole") << "en" << 1234567.0 << "1,234,567";
        QTest::newRow("tr whole") << "tr" << 100.0 << "100";
        // The third decimal is kept, not rounded to 12.38.
        QTest::newRow("en three decimals") << "en" << 12.375 << "12.375";
        QTest::newRow("tr small") << "tr" << 0.05 << "0,05";
        QTest::newRow("en zero") << "en" << 0.0 << "0";
    }

    void writesAndReadsBack()
    {
        QFETCH(QString, language);
        QFETCH(double, value);
        QFETCH(QString, text);
        const NumberFormat format = NumberFormat::forLanguage(language);
        QCOMPARE(LocaleNumber::write(value, format), text);
        // What a form shows reads back as the stored value, unchanged.
        const LocaleNumber::Reading reading = LocaleNumber::read(text, format);
        // On failure QVERIFY leaves the function, so the dereference below isn't reached.
        QVERIFY(reading.ok());
        QCOMPARE(*reading.value, value);
    }

    void languageDecidesTheFormat_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("tr") << "tr" << ",";
        // A territory suffix must not lose the Turkish format.
        QTest::newRow("tr_TR") << "tr_TR" << ",";
        QTest::newRow("en") << "en" << ".";
        // An unlisted language falls back to the dot, even though German itself writes a decimal
        // comma.
        QTest::newRow("unknown") << "de" << ".";
    }

    void languageDecidesTheFormat()
    {
        QFETCH(QString, language);
        QFETCH(QString, decimal);
        QCOMPARE(QString(NumberFormat::forLanguage(language).decimal), decimal);
    }
};

// Runs without a GUI application, so no display is needed. The moc include follows because the
// Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TstLocaleNumber)
#include "tst_locale_number.moc"
