// Reading list answers in place (readRecordList) against the reference: the
// same bytes through QJsonDocument and fromMysqlDatabase. Whatever the
// in-place reader takes must give the same records, and whatever
// QJsonDocument refuses must be refused whole. Also: local dates follow a
// change of time zone while the process runs.

#include "model/config.h"
#include "model/feature_suggestion.h"
#include "model/json_reading.h"
#include "model/log_object.h"
#include "model/transaction_object.h"
#include "services/api.h"
#include "services/list_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace brivane;

#ifndef Q_MOC_RUN
namespace {
const QByteArray kUtf8("application/json; charset=utf-8");

// What the reference reading gives: the records, or nothing when the answer
// must be refused.
template <typename T>
std::optional<std::vector<T>> referenceRead(const QByteArray &answer)
{
    // Returns nothing in three cases: the bytes are not JSON, the top level is not an object, or
    // "data" is missing or not a list. An empty list is a valid answer and gives an empty vector.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    std::vector<T> records;
    for (const QJsonValue &element : data.toArray()) {
        // One element of the wrong kind refuses the whole answer, including the records already
        // collected.
        if (!element.isObject())
            return std::nullopt;
        records.push_back(T::fromMysqlDatabase(element.toObject()));
    }
    return records;
}

// Brings the in-place reader into the same form as the reference, with the thrown refusal turned
// into an empty optional.
template <typename T>
std::optional<std::vector<T>> inPlaceRead(const QByteArray &answer, const QByteArray &contentType = kUtf8)
{
    try {
        std::vector<T> records;
        // The reader hands out pointers; the records are copied so both sides can be described
        // alike. The sharing test calls the reader directly because of this.
        for (const auto &record : readRecordList<T>(answer, contentType))
            records.push_back(*record);
        return records;
    } catch (const ApiFault &) {
        // Only ApiFault counts as a refusal; any other exception leaves the test as an error.
        return std::nullopt;
    }
}

QString describeDate(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("none");
    // Shows the time base and validity beside the text, since two dates can name the same instant
    // in different zones. An absent date ("none") differs from one that is present but invalid,
    // for which milliseconds are printed as 0 because they have no meaning.
    return QStringLiteral("%1 valid=%2 utc=%3 ms=%4")
        .arg(date->toString(Qt::ISODateWithMs))
        .arg(date->isValid())
        .arg(isUtc(*date))
        .arg(date->isValid() ? date->toMSecsSinceEpoch() : 0);
}

template <typename V>
QString describe(const std::optional<V> &value)
{
    if (!value)
        return QStringLiteral("null");
    // Text is quoted so that the word null, shown as "null" in quotes, differs from a missing
    // value. Seventeen significant digits are enough to tell any two doubles apart, so a rounding
    // difference between the readers cannot hide.
    if constexpr (std::is_same_v<V, QString>)
        return QLatin1Char('"') + *value + QLatin1Char('"');
    else if constexpr (std::is_enum_v<V>)
        return QString::number(int(*value));
    else
        return QString::number(*value, 'g', 17);
}

// A field left out of this list would never be compared, so a new Project field has to be added
// here as well.
QString describe(const Project &p)
{
    return QStringList{describe(p.id), describe(p.name), describe(p.clientId), describe(p.clientName),
                       describeDate(p.startDate), describeDate(p.endDate), describe(p.privateNote),
                       describe(p.hourlyRate), describe(p.totalBudget), describe(p.currency),
                       describe(p.currencySymbol), describe(p.status)}
        .join(QLatin1Char('|'));
}

// Every field, so two readings can be compared as text (and a difference shows).
QString describe(const TransactionObject &t)
{
    // An absent currency reads "no currency", while one whose fields are all missing reads
    // "null,null,null,null"; the readers must agree on which it is.
    const QString currency = t.currency ? QStringList{describe(t.currency->id), describe(t.currency->name),
                                                      describe(t.currency->code), describe(t.currency->symbols)}
                                              .join(QLatin1Char(','))
                                        : QStringLiteral("no currency");
    return QStringList{describe(t.id), describe(t.name), describe(t.price), currency, describe(t.type),
                       describe(t.status), describeDate(t.date), describe(t.projectId),
                       t.project ? describe(*t.project) : QStringLiteral("no project")}
        .join(QLatin1String(" ; "));
}

// The count and the vote flag are printed without a null case, so a default shows as 0.
QString describe(const FeatureSuggestion &s)
{
    const QString user = s.userObject ? QStringList{describe(s.userObject->id), describe(s.userObject->email),
                                                    describe(s.userObject->name), describe(s.userObject->language)}
                                            .join(QLatin1Char(','))
                                      : QStringLiteral("no user");
    return QStringList{describe(s.id), user, describe(s.title), describe(s.description), QString::number(s.count),
                       QString::number(s.isVoted)}
        .join(QLatin1String(" ; "));
}

// Also used for the odd answers below, where most elements carry nothing but an id and the other
// fields read as null.
QString describe(const LogObject &l)
{
    return QStringList{describe(l.id), describe(l.projectId), describe(l.second), describeDate(l.date),
                       describe(l.title)}
        .join(QLatin1String(" ; "));
}

QString describe(const Config &c)
{
    // QJsonDocument takes only a list or an object at the top, so the value is wrapped in a list:
    // key "b" with value "v" becomes "b" = ["v"].
    return describe(c.key) + QLatin1String(" = ") +
           QString::fromUtf8(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact));
}

template <typename T>
QStringList describeAll(const std::optional<std::vector<T>> &records)
{
    // A refusal gives one line and an empty list gives none, so the two can never compare equal.
    if (!records)
        return {QStringLiteral("refused")};
    QStringList out;
    for (const T &record : *records)
        out << describe(record);
    return out;
}

// A transaction with nested currency and project, used as the template for the rows below. They
// edit it by replacing exact pieces of text, and a piece that is not found leaves the element
// unchanged, so a change here must be carried over to them.
const char *kTransaction =
    R"({"id":17,"name":"Invoice 17","price":"-12.75","currency":{"id":2,"name":"Euro","code":"EUR","symbols":"€"},)"
    R"("type":"outcome","status":"Paid","date":"2024-03-05 14:30:00","project_id":4,)"
    R"("project":{"id":4,"name":"Site","client_id":3,"client_name":"Acme","start_date":"2024-01-02",)"
    R"("end_date":"2024-06-30T10:00:00.000Z","hourly_rate":"45.5","total_budget":null,"currency":"€",)"
    R"("currency_symbol":"€","private_note":"n","status":"Passive"}})";
} // namespace
#endif

// Compares two readers of the same bytes. Qt Test pairs each slot ending in _data with the slot of
// the same name, which runs once for every row.
class TestListReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameTransactionsAsDocument_data();
    void sameTransactionsAsDocument();
    void sameOtherRecordsAsDocument();
    void refusesWhatTheDocumentRefuses_data();
    void refusesWhatTheDocumentRefuses();
    void decodesOtherCharsets();
    void sharesRepeatedNestedRecords();
    void followsAChangeOfTimeZone();
};

// moc does not read raw string literals; it needs to see the declarations only.
#ifndef Q_MOC_RUN
void TestListReading::initTestCase()
{
    // Reading stops are logged; they are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("brivane.records.debug=false"));
}

// One element, many shapes: the in-place reading gives exactly what
// fromMysqlDatabase gives for the decoded object.
void TestListReading::sameTransactionsAsDocument_data()
{
    QTest::addColumn<QByteArray>("element");
    // Replaces every occurrence, not just the first, in a fresh copy of the template.
    auto replaced = [](const char *from, const char *to) {
        return QByteArray(kTransaction).replace(from, to);
    };
    QTest::newRow("complete") << QByteArray(kTransaction);
    // Holds an escaped quote, backslash and slash, control characters and a surrogate pair, which
    // must become one character outside the basic plane.
    QTest::newRow("escapes in text")
        << replaced(R"("Invoice 17")", R"("In\"vo\\ice\/ \u00e9\n\t\ud83d\ude00 \u20ac end")");
    QTest::newRow("raw UTF-8 text") << replaced(R"("Invoice 17")", "\"Fatura \xc4\x9f\xc3\xbc\xc5\x9f \xe2\x82\xac\"");
    // Half of a surrogate pair with no partner; the reader must treat it just as the document
    // does.
    QTest::newRow("lone escaped surrogate") << replaced(R"("Invoice 17")", R"("a\ud800b")");
    QTest::newRow("whole number as fraction") << replaced(R"("id":17)", R"("id":17.0)");
    // 1.7e1 is 17, so a whole number can hide behind a fraction and an exponent.
    QTest::newRow("whole number with exponent") << replaced(R"("id":17)", R"("id":1.7e1)");
    QTest::newRow("negative zero") << replaced(R"("id":17)", R"("id":-0)");
    // This is 2^53 + 1, which a double cannot hold; a reader that went through double would land
    // on a neighbouring number.
    QTest::newRow("beyond double precision") << replaced(R"("id":17)", R"("id":9007199254740993)");
    // Larger than 9223372036854775807, the top of the signed 64-bit range.
    QTest::newRow("beyond 64 bits stops") << replaced(R"("id":17)", R"("id":12345678901234567890)");
    QTest::newRow("fraction stops") << replaced(R"("id":17)", R"("id":17.5)");
    QTest::newRow("id as text stops") << replaced(R"("id":17)", R"("id":"17")");
    QTest::newRow("repeated key: the last wins") << replaced(R"("name":"Invoice 17")", R"("name":"a","name":"b")");
    QTest::newRow("escaped key") << replaced(R"("name":)", R"("n\u0061me":)");
    QTest::newRow("price not a number stops") << replaced(R"("-12.75")", R"("abc")");
    QTest::newRow("price as number stops") << replaced(R"("-12.75")", "-12.75");
    QTest::newRow("currency null stops") << replaced(R"({"id":2,"name":"Euro","code":"EUR","symbols":"€"})", "null");
    QTest::newRow("currency a list stops") << replaced(R"({"id":2,"name":"Euro","code":"EUR","symbols":"€"})", "[1]");
    QTest::newRow("currency fields mistyped") << replaced(R"("code":"EUR")", R"("code":5)");
    // The comma goes with the field, so that the element stays valid JSON.
    QTest::newRow("type missing") << replaced(R"("type":"outcome",)", "");
    QTest::newRow("unknown status") << replaced(R"("status":"Paid")", R"("status":"Lost")");
    QTest::newRow("date in UTC") << replaced("2024-03-05 14:30:00", "2024-03-05T14:30:00.250Z");
    // 14:30 at +05:30 is 09:00 UTC, so the offset has to be applied or kept the same way by both
    // readers.
    QTest::newRow("date with offset") << replaced("2024-03-05 14:30:00", "2024-03-05T14:30:00+05:30");
    QTest::newRow("date only") << replaced("2024-03-05 14:30:00", "2024-03-05");
    QTest::newRow("date not a date stops") << replaced("2024-03-05 14:30:00", "yesterday");
    // The old project moves under the unused key "x", which keeps the braces balanced and gives
    // the reader an unknown object to skip.
    QTest::newRow("project null") << replaced(R"("project":{)", R"("project":null,"x":{)");
    QTest::newRow("project rate as number stops the project only") << replaced(R"("45.5")", "45.5");
    QTest::newRow("project dates unparseable") << replaced(R"("2024-01-02")", R"("soon")");
    // The skipped value contains a brace inside a string; a reader that only counts braces would
    // leave the object too early.
    QTest::newRow("nested values skipped") << replaced(R"("project_id":4,)", R"("extra":{"a":[1,{"b":[]}],"c":"}"},"project_id":4,)");
    QTest::newRow("white space everywhere") << QByteArray(kTransaction).replace(",", " \n,\t ").replace(":", "\r\n: ");
    QTest::newRow("empty object") << QByteArray("{}");
}

void TestListReading::sameTransactionsAsDocument()
{
    QFETCH(QByteArray, element);
    // The element appears twice, so a reader that stops partway through the first copy must still
    // find where the second begins.
    const QByteArray answer = "{\"data\":[" + element + "," + element + "]}";
    const auto reference = referenceRead<TransactionObject>(answer);
    // If the reference refused, both sides could read "refused" and the row would pass without
    // comparing a record.
    QVERIFY2(reference, "the fixture itself must be JSON");
    QCOMPARE(describeAll(inPlaceRead<TransactionObject>(answer)), describeAll(reference));
}

// The other record kinds read through the same reader: a required bool
// and a nested user, and a value kept as any JSON.
void TestListReading::sameOtherRecordsAsDocument()
{
    // The user is an object, then null, then absent; the third element also lacks the vote flag,
    // which the other two carry.
    const QByteArray suggestions =
        R"({"data":[{"id":1,"user":{"id":9,"name":"A","email":"a@b.co","language":"tr"},"title":"T","description":"D","count":3,"isVoted":true},)"
        R"({"id":2,"user":null,"title":"T2","description":null,"count":0,"isVoted":false},)"
        R"({"id":3,"title":"no vote flag","count":4}]})";
    QCOMPARE(describeAll(inPlaceRead<FeatureSuggestion>(suggestions)),
             describeAll(referenceRead<FeatureSuggestion>(suggestions)));

    // Values cover an object, a text, a number, no value at all and an empty list, each of which
    // must survive as it is.
    const QByteArray configs = R"({"data":[{"key":"a","value":{"x":[1,2.5,"y",null,true]}},{"key":"b","value":"v"},)"
                               R"({"key":"c","value":12},{"key":"d"},{"key":"e","value":[]}]})";
    QCOMPARE(describeAll(inPlaceRead<Config>(configs)), describeAll(referenceRead<Config>(configs)));
}

// Odd answers: the in-place reading refuses exactly what the reference
// refuses (an answer with any part that is not JSON is refused whole),
// and reads the same records from the rest, including forms
// QJsonDocument is lenient about.
void TestListReading::refusesWhatTheDocumentRefuses_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("well formed") << QByteArray(R"({"data":[{"id":1},{"id":2}],"message":"ok"})");
    QTest::newRow("empty list") << QByteArray(R"({"data":[]})");
    QTest::newRow("empty list with spaces") << QByteArray(" {\n\"data\" : [ ] } \n");
    // The second element never closes before the list does. The first is intact, yet it must not
    // be returned.
    QTest::newRow("broken last element") << QByteArray(R"({"data":[{"id":1},{"id":2]})");
    QTest::newRow("broken first element") << QByteArray(R"({"data":[{"id":},{"id":2}]})");
    // Both the list and the outer object are left open, as when a transfer breaks off.
    QTest::newRow("truncated") << QByteArray(R"({"data":[{"id":1},{"id":2})");
    QTest::newRow("comma before the end of the list") << QByteArray(R"({"data":[{"id":1},]})");
    QTest::newRow("comma before the end of the object") << QByteArray(R"({"data":[{"id":1}],})");
    QTest::newRow("missing comma") << QByteArray(R"({"data":[{"id":1} {"id":2}]})");
    QTest::newRow("text after the answer") << QByteArray(R"({"data":[{"id":1}]} x)");
    QTest::newRow("second answer after it") << QByteArray(R"({"data":[{"id":1}]}{"data":[]})");
    // The list itself is fine; the fault sits in a field after it, so the reader has to check the
    // envelope to its end before returning records.
    QTest::newRow("broken envelope value") << QByteArray(R"({"data":[{"id":1}],"message":tru})");
    QTest::newRow("broken envelope after the list") << QByteArray(R"({"data":[{"id":1}],"errors":[1,})");
    QTest::newRow("element not an object") << QByteArray(R"({"data":[{"id":1},2]})");
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"id":1}})");
    QTest::newRow("no data") << QByteArray(R"({"result":true})");
    QTest::newRow("answer is a list") << QByteArray(R"([{"id":1}])");
    QTest::newRow("answer is a number") << QByteArray("1");
    QTest::newRow("empty answer") << QByteArray("");
    QTest::newRow("HTML page") << QByteArray("<html><body>502</body></html>");
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids.
    QTest::newRow("invalid UTF-8 in a text") << QByteArray("{\"data\":[{\"id\":1,\"name\":\"\xc0\x80\"}]}");
    // ED A0 80 would encode U+D800, a surrogate, which is not allowed in UTF-8.
    QTest::newRow("UTF-8 surrogate in a text") << QByteArray("{\"data\":[{\"id\":1,\"name\":\"\xed\xa0\x80\"}]}");
    QTest::newRow("bad escape") << QByteArray(R"({"data":[{"id":1,"name":"\x"}]})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"data":[{"id":1,"name":"\u12"}]})");
    // The largest double is about 1.8e308, so 1e400 has no finite value.
    QTest::newRow("number out of range") << QByteArray(R"({"data":[{"id":1e400}]})");
    QTest::newRow("leading zero") << QByteArray(R"({"data":[{"id":01}]})");
    QTest::newRow("lone minus") << QByteArray(R"({"data":[{"id":-}]})");
    // Forms QJsonDocument takes although they are not strict JSON.
    QTest::newRow("fraction without digits") << QByteArray(R"({"data":[{"id":1.}]})");
    QTest::newRow("raw tab in a text") << QByteArray("{\"data\":[{\"id\":1,\"name\":\"a\tb\"}]}");
    // EF BB BF is the UTF-8 byte order mark, placed before the opening brace.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"data\":[{\"id\":1}]}");
    // Shapes the in-place walk leaves to QJsonDocument.
    QTest::newRow("data twice: the last wins") << QByteArray(R"({"data":[{"id":1}],"data":[{"id":3},{"id":4}]})");
    QTest::newRow("escaped data key") << QByteArray(R"({"d\u0061ta":[{"id":5}]})");
    // Three hundred nested lists stay below QJsonDocument's nesting limit of 1024, so the
    // reference still reads the record with id 6.
    QByteArray deep = R"({"meta":)" + QByteArray(300, '[') + QByteArray(300, ']') + R"(,"data":[{"id":6}]})";
    QTest::newRow("deep envelope") << deep;
}

void TestListReading::refusesWhatTheDocumentRefuses()
{
    QFETCH(QByteArray, answer);
    // Salvaging the intact records of a broken answer would show here as record lines against
    // "refused".
    QCOMPARE(describeAll(inPlaceRead<LogObject>(answer)), describeAll(referenceRead<LogObject>(answer)));
}

// Without a UTF-8 charset the bytes are Latin-1 (or the named set)
// first; the reading is the same.
void TestListReading::decodesOtherCharsets()
{
    // The bytes E9 and A3 are é and £ in Latin-1 but are not valid UTF-8 where they stand, so the
    // reading only works if the text is converted first.
    const QByteArray latin1 = "{\"data\":[{\"id\":1,\"name\":\"caf\xe9\",\"price\":\"1\","
                              "\"currency\":{\"symbols\":\"\xa3\"},\"type\":\"income\",\"status\":\"Paid\","
                              "\"date\":\"2024-03-05\"}]}";
    // No charset is named here, which selects Latin-1.
    const auto records = inPlaceRead<TransactionObject>(latin1, "application/json");
    QVERIFY(records);
    QCOMPARE(records->size(), std::size_t(1));
    QCOMPARE(records->front().name, std::optional<QString>(QStringLiteral("café")));
    QCOMPARE(records->front().getPrice(), QStringLiteral("£1"));
    // An unknown charset is refused instead of being read as some other one.
    QVERIFY(!inPlaceRead<TransactionObject>(latin1, "application/json; charset=x-unknown"));
}

// Records of one list that carry the same bytes for their currency or
// project hold one shared value; replacing it in one record leaves the
// others alone.
void TestListReading::sharesRepeatedNestedRecords()
{
    // The third record gets a different currency and a project that still has id 4 but another
    // name, so sharing decided by id alone would be caught.
    QByteArray other = QByteArray(kTransaction).replace(R"("id":2,"name":"Euro")", R"("id":3,"name":"Lira")");
    other.replace(R"("name":"Site")", R"("name":"Shop")");
    const QByteArray answer = "{\"data\":[" + QByteArray(kTransaction) + "," + QByteArray(kTransaction) + "," +
                              other + "]}";
    // Kept as returned, since the test needs the reader's own records and changes one of them.
    auto records = readRecordList<TransactionObject>(answer, kUtf8);
    QCOMPARE(records.size(), std::size_t(3));
    QVERIFY(records[0]->currency.sharesWith(records[1]->currency));
    QVERIFY(records[0]->project.sharesWith(records[1]->project));
    QVERIFY(!records[0]->currency.sharesWith(records[2]->currency));
    QVERIFY(!records[0]->project.sharesWith(records[2]->project));
    // The third record must hold its own values, not those of the first two.
    QCOMPARE(records[2]->currency->name, std::optional<QString>(QStringLiteral("Lira")));
    QCOMPARE(records[2]->project->name, std::optional<QString>(QStringLiteral("Shop")));

    Currency dollar;
    dollar.symbols = QStringLiteral("$");
    // Assigning to the first record must detach it from the value it shares with the second.
    records[0]->currency = dollar;
    // The price "-12.75" is shown with the sign before the symbol and the fraction cut off, giving
    // 12 and not 13.
    QCOMPARE(records[0]->getPrice(), QStringLiteral("-$12"));
    QCOMPARE(records[1]->getPrice(), QStringLiteral("-€12"));
}

// A local date-time depends on the zone (02:30 on 31 March 2024 does not
// exist in Berlin, it does in Tokyo). Dates are built once per zone, so
// a zone change while the program runs must be noticed.
void TestListReading::followsAChangeOfTimeZone()
{
    const QByteArray before = qgetenv("TZ");
    // Runs on every way out, including the early return of a failed check, so later code does not
    // inherit the test's zone.
    auto restore = qScopeGuard([&] {
        qputenv("TZ", before);
        tzset();
    });
    const QString skipped = QStringLiteral("2024-03-31 02:30:00");
    const QString noon = QStringLiteral("2024-03-05 12:00:00");

    qputenv("TZ", "Europe/Berlin");
    // The date is present but invalid, since clocks in Berlin jump from 02:00 to 03:00 that night.
    QVERIFY(!parseIsoDateTime(skipped)->isValid());
    const qint64 berlinNoon = parseIsoDateTime(noon)->toMSecsSinceEpoch();

    // Only the variable changes and tzset() is not called, so the date code has to notice the new
    // zone by itself.
    qputenv("TZ", "Asia/Tokyo");
    const QDateTime tokyo = *parseIsoDateTime(skipped);
    QVERIFY(tokyo.isValid());
    QCOMPARE(tokyo.time(), QTime(2, 30));
    // Noon on 5 March is 11:00 UTC in Berlin (UTC+1) and 03:00 UTC in Tokyo (UTC+9), so Tokyo's
    // instant is 8 hours, or 28800000 ms, earlier.
    QCOMPARE(parseIsoDateTime(noon)->toMSecsSinceEpoch(), berlinNoon - 8 * 3600 * 1000);

    // Going back checks the other direction: results built for Tokyo must not be served for
    // Berlin.
    qputenv("TZ", "Europe/Berlin");
    QVERIFY(!parseIsoDateTime(skipped)->isValid());
    QCOMPARE(parseIsoDateTime(noon)->toMSecsSinceEpoch(), berlinNoon);

    // The same through a list answer.
    const QByteArray answer = R"({"data":[{"id":1,"date":"2024-03-31 02:30:00"}]})";
    // Berlin is still in force here. The same bytes are read again below under Tokyo and must then
    // give a valid date, so nothing kept from this reading may be reused.
    QVERIFY(!inPlaceRead<LogObject>(answer)->front().date->isValid());
    qputenv("TZ", "Asia/Tokyo");
    QVERIFY(inPlaceRead<LogObject>(answer)->front().date->isValid());
}
#endif

QTEST_GUILESS_MAIN(TestListReading)
#include "tst_list_reading.moc"
