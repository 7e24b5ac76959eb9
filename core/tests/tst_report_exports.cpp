// The three files of one report say the same thing: every row's billed
// minutes and amount, read back from the CSV, from the workbook's sheet XML
// and from the PDF's text, agree to the minute and to the cent.
#include "report_fixture.h"
#include "reports/money.h"
#include "reports/report_export.h"
#include "reports/report_rows.h"
#include "translations.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace brivane;
using brivane::testing::ReportFixture;

namespace {

// RFC 4180 reading: quoted fields may hold commas, doubled quotes and line
// breaks; records end in CRLF.
QList<QStringList> readCsv(const QString &text)
{
    // A record is stored only when its CRLF arrives, so text after the last line break is dropped.
    // The caller therefore checks that the file ends in CRLF before counting records. A lone CR or
    // LF outside quotes stays in the field as data.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, otherwise the first quote
            // of a pair would end the field. For example, "Design, ""home"" page" reads as Design,
            // "home" page, with the comma kept inside the field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// Gives the tool's standard output, or an empty array when it does not start, runs past 30 seconds
// or exits with an error. Callers get no separate error, so a failed tool shows up as missing
// content in their own checks. Arguments go over as a list without a shell, so paths need no
// quoting.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Cell reference "L12" -> (12, 11).
std::pair<int, int> cellAt(QStringView ref)
{
    // The letters are digits in base 26 with A as 1: "L" gives 12 and "AA" gives 1 * 26 + 1 = 27,
    // each lowered by one on return. The row keeps the sheet's own count from 1, while the column
    // counts from 0 to match the CSV field indexes.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toLatin1() - 'A' + 1);
    return {ref.mid(i).toInt(), col - 1};
}

// The sheet as text cells (shared strings resolved) by row and column.
QMap<int, QMap<int, QString>> readSheet(const QString &xlsx)
{
    // The string table has to be read first, because a cell of type "s" holds only an index into
    // it. The order of the si elements is that index, so an empty one must be appended as well.
    QStringList shared;
    {
        QXmlStreamReader xml(run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")}));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                // One si can hold several t runs when its text is formatted in pieces; they are
                // joined into a single string.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    QMap<int, QMap<int, QString>> cells;
    QXmlStreamReader xml(run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}));
    std::pair<int, int> at;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            // Position and type are attributes of c, but the value comes later in its child v, so
            // both are kept until then. A cell without v gets no map entry, which the test for
            // rows without an amount relies on.
            at = cellAt(xml.attributes().value(QLatin1String("r")));
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            cells[at.first][at.second] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

} // namespace

class TstReportExports : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the test functions if it fails. A missing tool is thus
    // named here instead of appearing later as empty output from run().
    void initTestCase()
    {
        for (const char *tool : {"unzip", "pdftotext", "pdffonts", "pdfinfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    void theThreeFilesAgree_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pageSize");
        QTest::newRow("English, US letter") << "en" << "letter";
        QTest::newRow("Turkish, A4") << "tr" << "A4";
    }
    void theThreeFilesAgree()
    {
        QFETCH(QString, language);
        QFETCH(QString, pageSize);
        // The language must be in place before ReportTexts::current() is taken, since the expected
        // labels and the exported ones both come from that object.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
        const ReportTexts texts = ReportTexts::current();
        QCOMPARE(texts.locale.language(), QLocale(language).language());

        const ReportFixture fixture;
        ReportFilter filter;
        // The range crosses a month's end, so grouping by month yields more than one period. The
        // size check below proves that rows other than entries, such as totals, are compared too.
        filter.from = QDate(2026, 1, 30);
        filter.to = QDate(2026, 2, 3);
        filter.period = ReportPeriod::Month;
        const Report report = buildReport(fixture.sources(), filter);
        const std::vector<ReportRow> rows = reportRows(report);
        QVERIFY(rows.size() > report.entries.size());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString csvPath = dir.filePath(QStringLiteral("report.csv"));
        const QString xlsxPath = dir.filePath(QStringLiteral("report.xlsx"));
        const QString pdfPath = dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(writeReportCsv(report, texts, csvPath).ok());
        QVERIFY(writeReportXlsx(report, texts, xlsxPath).ok());
        const ReportHeading heading{QStringLiteral("Deniz Yılmaz"), filter.from, filter.to};
        QVERIFY(writeReportPdf(report, texts, heading, pdfPath).ok());
        // No partial file may remain beside the finished workbook.
        QVERIFY(!QFile::exists(xlsxPath + QStringLiteral(".part")));
        // To look at the files: BRIVANE_REPORT_SAMPLE_DIR=/some/folder.
        if (const QString keep = qEnvironmentVariable("BRIVANE_REPORT_SAMPLE_DIR"); !keep.isEmpty()) {
            for (const QString &path : {csvPath, xlsxPath, pdfPath})
                QFile::copy(path, keep + QLatin1Char('/') + language + QLatin1Char('-') + QFileInfo(path).fileName());
        }

        // CSV: a header, then one record per row; the quoted title survives.
        QFile csvFile(csvPath);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray csvBytes = csvFile.readAll();
        QVERIFY(csvBytes.endsWith("\r\n"));
        const QList<QStringList> csv = readCsv(QString::fromUtf8(csvBytes));
        QCOMPARE(csv.size(), qsizetype(rows.size() + 1));
        QCOMPARE(csv[0].size(), 13);
        QCOMPARE(csv[0][6], texts.roundedMinutes);
        QCOMPARE(csv[1][4], QStringLiteral("Design, \"home\" page"));
        // 50 minutes is more than three quarters of an hour (45), so the billed value becomes four
        // of them, 60.
        QCOMPARE(csv[1][8], QStringLiteral("50"));           // raw minutes
        QCOMPARE(csv[1][9], QStringLiteral("0:50:00"));      // raw duration
        QCOMPARE(csv[1][6], QStringLiteral("60"));           // rounded up to the quarter
        QCOMPARE(csv[4][5], texts.no);                       // the call is not billed
        QCOMPARE(csv[3][0], texts.periodTotal);

        const auto sheet = readSheet(xlsxPath);
        // Sheet rows count from 1, so the header is row 1 and rows[i] sits in row i + 2, while in
        // the CSV it is record i + 1.
        QCOMPARE(sheet.value(1).value(6), texts.roundedMinutes);

        // The layout option keeps the cells of one table row on one text line, which the line
        // search below needs; the final dash sends the text to standard output.
        const QString pdfText = QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                                      {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}));
        QVERIFY(pdfText.contains(QStringLiteral("Deniz Yılmaz")));
        QVERIFY2(pdfText.contains(texts.rangeText(filter.from, filter.to)), qPrintable(pdfText.left(600)));
        const QStringList pdfLines = pdfText.split(QLatin1Char('\n'));

        // This cursor only moves forward across all rows, which is what proves the order in the
        // PDF.
        qsizetype pdfLine = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ReportRow &row = rows[i];
            const QStringList &record = csv[qsizetype(i) + 1];
            const QMap<int, QString> cells = sheet.value(int(i) + 2);
            const QString what = QStringLiteral("row %1 (%2 %3)").arg(i).arg(record[0], record[3]);

            // Minutes: CSV and workbook hold the same whole number, and the
            // workbook's duration is that many minutes of a day.
            QCOMPARE(record[6], QString::number(row.roundedMinutes));
            QVERIFY2(cells.value(6) == record[6], qPrintable(what));
            // The workbook stores a duration as a fraction of a day: 60 minutes is 60 / 1440 =
            // 0.041666..., and rounding after multiplying back removes the floating-point error.
            QVERIFY2(qRound64(cells.value(7).toDouble() * 1440.0) == row.roundedMinutes, qPrintable(what));
            if (row.rawSeconds)
                QVERIFY2(qRound64(cells.value(9).toDouble() * 86400.0) == *row.rawSeconds, qPrintable(what));

            // Money: the CSV's decimal, the workbook's number and the row.
            if (row.amountMinor) {
                const qint64 unit = money::unit(row.currency.digits);
                QCOMPARE(record[11], money::plainDecimal(*row.amountMinor, row.currency.digits));
                // Scaling back to minor units allows an exact integer comparison: 135.00 with two
                // digits becomes 13500.
                QVERIFY2(qRound64(cells.value(11).toDouble() * double(unit)) == *row.amountMinor, qPrintable(what));
            } else {
                // No amount means an empty CSV field and no value in the sheet at all, so a
                // written zero would fail here.
                QVERIFY2(record[11].isEmpty() && !cells.contains(11), qPrintable(what));
            }
            QCOMPARE(record[12], row.currency.key());

            // The PDF: the rows in the same order, each on a line of its own
            // with the same duration and amount as the screen shows them.
            const QString duration = texts.duration(row.roundedMinutes);
            const QString amount = row.amountMinor ? texts.money(*row.amountMinor, row.currency) : QString();
            const auto holds = [&](const QString &line) {
                return line.contains(duration) && (amount.isEmpty() || line.contains(amount));
            };
            // Headings and other lines that lack the row's values are skipped.
            while (pdfLine < pdfLines.size() && !holds(pdfLines[pdfLine]))
                ++pdfLine;
            QVERIFY2(pdfLine < pdfLines.size(),
                     qPrintable(what + QStringLiteral(": no line with ") + duration + QLatin1Char(' ') + amount));
            // The matched line is used up, so two rows with equal values need two lines.
            ++pdfLine;
        }

        // The grand totals, per currency, are what the report says.
        const QList<QStringList> grand = [&] {
            QList<QStringList> out;
            for (const QStringList &r : csv) {
                if (r[0] == texts.grandTotal)
                    out << r;
            }
            return out;
        }();
        QCOMPARE(grand.size(), 2);
        QCOMPARE(grand[0][12], QStringLiteral("USD"));
        QCOMPARE(grand[0][11], QStringLiteral("135.00"));
        QCOMPARE(grand[1][12], QStringLiteral("TRY"));
        QCOMPARE(grand[1][11], QStringLiteral("7272.72"));
        QVERIFY(pdfText.contains(texts.money(727272, report.totals[1].currency)));

        // Every font is in the file, and the page follows the locale.
        const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdfPath}));
        // The first two lines pdffonts prints are the column titles and a rule. The check that
        // lines remain keeps the loop from passing on empty output.
        const QStringList fontLines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fontLines.isEmpty());
        for (const QString &line : fontLines)
            QVERIFY2(line.simplified().split(QLatin1Char(' ')).contains(QLatin1String("yes")), qPrintable(line));
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath}));
        // The dot does not match a line break, so the size name has to stand on the "Page size:"
        // line itself.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*") + pageSize)), qPrintable(info));
    }

    // An empty report still gives the header and a PDF that says so.
    void anEmptyReportIsStillAFile()
    {
        // The language store is shared by the whole process and the previous test ends in Turkish,
        // so English is set again.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        const ReportTexts texts = ReportTexts::current();
        const ReportFixture fixture;
        ReportFilter filter;
        filter.from = QDate(2027, 1, 1);
        filter.to = QDate(2027, 1, 31);
        const Report report = buildReport(fixture.sources(), filter);
        QVERIFY(report.isEmpty());
        // Only the header record is left when no entry falls in the range.
        QCOMPARE(readCsv(QString::fromUtf8(reportCsv(report, texts))).size(), 1);
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(QStringLiteral("empty.pdf"));
        QVERIFY(writeReportPdf(report, texts, {}, pdfPath).ok());
        QVERIFY(QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")}))
                    .contains(texts.noEntries));
    }

    // A folder that cannot be written says so instead of leaving a file.
    void anUnwritablePlaceIsReported()
    {
        const ReportTexts texts;
        const ReportFixture fixture;
        const Report report = buildReport(fixture.sources(), ReportFilter{});
        // The parent folder does not exist, so opening a file there fails whatever rights the user
        // running the test has.
        const QString nowhere = QStringLiteral("/nonexistent-folder/report");
        QCOMPARE(writeReportCsv(report, texts, nowhere + QStringLiteral(".csv")).kind, ExportOutcome::Kind::CannotWrite);
        QVERIFY(!writeReportXlsx(report, texts, nowhere + QStringLiteral(".xlsx")).ok());
        QVERIFY(!writeReportPdf(report, texts, {}, nowhere + QStringLiteral(".pdf")).ok());
    }
};

// Supplies main() with the application object whose event loop QCoro::waitFor needs. The moc
// output is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TstReportExports)
#include "tst_report_exports.moc"
