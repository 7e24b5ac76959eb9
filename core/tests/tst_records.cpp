/*
 * Checks how backend JSON becomes typed records, and how those records become request JSON and
 * display text. A fixture goes through a record's fromMysqlDatabase, and the test then compares
 * the optional members, the bytes from toJson or the formatted strings. Fields are read in a fixed
 * order, so many rows put a field after the doubtful one to show whether reading went on. The
 * tests share the active language and the process-wide message handler, so a test that changes
 * either puts it back.
 */
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "model/config.h"
#include "model/feature_suggestion.h"
#include "model/fields.h"
#include "model/json_reading.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "translations.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

using namespace brivane;

namespace {
// Aborts the whole run on malformed text, so that a typing mistake in a fixture cannot pass for a
// record with missing fields.
QJsonObject obj(const char *json)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json);
    return doc.object();
}

QStringList g_debug;
// A message handler is a plain function pointer without state of its own, so the texts go to a
// global list, which a test clears before it starts capturing.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_debug << message;
}

const char *kFullProject = R"({"id": 7, "name": "Site", "client_id": 3, "client_name": "ACME",
    "start_date": "2024-03-05 00:00:00", "end_date": null, "hourly_rate": "45.5", "total_budget": null,
    "currency": "€", "currency_symbol": "€", "private_note": "n", "status": "Passive"})";
} // namespace

// Qt Test runs the private slots on one object; a slot ending in _data supplies the rows for the
// slot it is named after. The fake platform is a member so that it lives as long as that object.
class TestRecords : public QObject
{
    Q_OBJECT
    testing::FakePlatform m_platform;

private Q_SLOTS:
    // Runs once, before the first test. Expected texts such as "Mar 5, 2024" and "Paid" are the
    // English ones, so the language change has to be finished before any test compares them.
    void initTestCase()
    {
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
    }

    void projectReadsEveryField()
    {
        const Project p = Project::fromMysqlDatabase(obj(kFullProject));
        QCOMPARE(p.id, std::optional<qint64>(7));
        QCOMPARE(p.name, std::optional<QString>(QStringLiteral("Site")));
        QCOMPARE(p.clientId, std::optional<qint64>(3));
        QCOMPARE(p.clientName, std::optional<QString>(QStringLiteral("ACME")));
        QCOMPARE(p.startDate->date(), QDate(2024, 3, 5));
        QVERIFY(!p.endDate);
        QCOMPARE(p.hourlyRate, std::optional<double>(45.5));
        QVERIFY(!p.totalBudget);
        QCOMPARE(p.currencySymbol, std::optional<QString>(QStringLiteral("€")));
        QCOMPARE(p.privateNote, std::optional<QString>(QStringLiteral("n")));
        QCOMPARE(p.status, std::optional<ProjectStatus>(ProjectStatus::passive));
        QCOMPARE(p.getRateOrBudget(), QStringLiteral("€45.50"));
        QCOMPARE(p.toString(), QStringLiteral("Project { Projectname: 7 }"));
    }

    // Reading stops at the first value of the wrong type: what came before is
    // kept, everything after keeps its default, and the reason is logged.
    void readingStopsAtTheFirstMismatch()
    {
        g_debug.clear();
        const auto previous = qInstallMessageHandler(capture);
        // The mismatch is hourly_rate, a number where the reader takes text. total_budget,
        // currency and status are well formed, but they are read later and so are not reached.
        const Project p = Project::fromMysqlDatabase(obj(R"({"id": 7, "name": "Site", "client_id": 3,
            "start_date": "2024-03-05", "hourly_rate": 45.5, "total_budget": "100", "currency": "$",
            "currency_symbol": "$", "private_note": "n", "status": "Passive"})"));
        // The old handler goes back before the first check, because a failing QCOMPARE returns at
        // once and would leave capture installed for the tests that follow.
        qInstallMessageHandler(previous);
        QCOMPARE(p.id, std::optional<qint64>(7));
        QVERIFY(p.startDate);
        QVERIFY(!p.hourlyRate);
        QVERIFY(!p.totalBudget);
        QVERIFY(!p.currency);
        QVERIFY(!p.currencySymbol);
        QVERIFY(!p.privateNote);
        // The fixture says Passive, but the reading ended before it, so the initial value stays.
        QCOMPARE(p.status, std::optional<ProjectStatus>(ProjectStatus::active));
        QCOMPARE(g_debug.filter(QStringLiteral("hourly_rate")).size(), 1);
    }

    // Separates two kinds of bad input. Text that cannot be converted leaves only its own member
    // unset, as with "abc" for a rate, while a value of another JSON type ends the reading, as
    // with the number 20240305 for a date. A note of "x" means the reader got past the value.
    void projectLenientConversions_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<bool>("hasRate");
        QTest::addColumn<QString>("note"); // read after both: proves reading went on
        QTest::newRow("date text that is no date") << R"({"start_date": "soon", "hourly_rate": "5", "private_note": "x"})" << false << true << "x";
        QTest::newRow("rate text that is no number") << R"({"start_date": "2024-01-02", "hourly_rate": "abc", "private_note": "x"})" << true << false << "x";
        QTest::newRow("ISO with zone") << R"({"start_date": "2024-03-05T14:30:00.000Z", "private_note": "x"})" << true << false << "x";
        // The shape is right, but February 2024 had 29 days; the text is refused instead of
        // rolling over into March.
        QTest::newRow("impossible day") << R"({"start_date": "2024-02-30", "private_note": "x"})" << false << false << "x";
        QTest::newRow("date as number stops") << R"({"start_date": 20240305, "private_note": "x"})" << false << false << "";
    }
    void projectLenientConversions()
    {
        QFETCH(QString, json);
        QFETCH(bool, hasStart);
        QFETCH(bool, hasRate);
        QFETCH(QString, note);
        const Project p = Project::fromMysqlDatabase(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(p.startDate.has_value(), hasStart);
        QCOMPARE(p.hourlyRate.has_value(), hasRate);
        QCOMPARE(p.privateNote.value_or(QString()), note);
    }

    // A missing status and an unfamiliar text both give active, so the status is set in all of
    // these rows and the test can dereference it.
    void projectStatusTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << "{}" << int(ProjectStatus::active);
        QTest::newRow("other text") << R"({"status": "Done"})" << int(ProjectStatus::active);
        QTest::newRow("Passive") << R"({"status": "Passive"})" << int(ProjectStatus::passive);
        QTest::newRow("Active") << R"({"status": "Active"})" << int(ProjectStatus::active);
    }
    void projectStatusTexts()
    {
        QFETCH(QString, json);
        QFETCH(int, status);
        const Project p = Project::fromMysqlDatabase(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(int(*p.status), status);
    }

    // Compares bytes because a QJsonObject sorts its keys and would hide a change of order. Unset
    // members are written as null, while the equally unset clientName has no entry.
    void projectWritesFieldsInTheirFixedOrder()
    {
        Project p;
        p.name = QStringLiteral("Only a name");
        p.status.reset();
        QCOMPARE(p.toJson().toJsonBytes(),
                 QByteArray(R"({"id":null,"name":"Only a name","client_id":null,"status":null,"fields":[)"
                            R"({"key":"start_date","value":null},{"key":"end_date","value":null},)"
                            R"({"key":"private_note","value":null},{"key":"hourly_rate","value":null},)"
                            R"({"key":"total_budget","value":null},{"key":"currency","value":null},)"
                            R"({"key":"currency_symbol","value":null}]})"));

        // Too large for 32 bits, so the id has to stay 64 bits wide into the JSON and back out
        // through toInteger.
        p.id = 999999999999;
        p.status = ProjectStatus::active;
        // A local time is written without a suffix and a UTC time with Z. Milliseconds are written
        // for both, as .000 and .250.
        p.startDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
        p.endDate = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 1, 250), Qt::UTC);
        p.totalBudget = 1500;
        const QJsonObject written = p.toJson().toJsonObject();
        QCOMPARE(written.value(QStringLiteral("id")).toInteger(), 999999999999);
        const QJsonArray fields = written.value(QStringLiteral("fields")).toArray();
        QCOMPARE(fields.at(0).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("2024-03-05T00:00:00.000"));
        QCOMPARE(fields.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("2024-03-05T14:30:01.250Z"));
        QVERIFY(fields.at(4).toObject().value(QStringLiteral("value")).isDouble());
        QCOMPARE(written.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
    }

    // An invalid QVariant stands for an unset member, which a plain double column could not
    // express. The rate is preferred: 45.5 and 10.0 together show €45.50. With neither, the text
    // is empty, without a lone currency sign.
    void rateOrBudgetDisplay_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("budget");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rate") << QVariant(30.0) << QVariant() << QString() << "30.00";
        QTest::newRow("budget when no rate") << QVariant() << QVariant(1500.5) << "$" << "$1500.50";
        QTest::newRow("rate wins") << QVariant(45.5) << QVariant(10.0) << "€" << "€45.50";
        QTest::newRow("neither") << QVariant() << QVariant() << "€" << "";
    }
    void rateOrBudgetDisplay()
    {
        QFETCH(QVariant, rate);
        QFETCH(QVariant, budget);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        Project p;
        if (rate.isValid())
            p.hourlyRate = rate.toDouble();
        if (budget.isValid())
            p.totalBudget = budget.toDouble();
        if (!currency.isEmpty())
            p.currency = currency;
        QCOMPARE(p.getRateOrBudget(), shown);
        QCOMPARE(p.getPrice(), shown);
    }

    // The writer has its own field order, with whatsapp first, whatever the input looks like. The
    // null twitter and the absent linkedin and instagram all come out as null.
    void clientRoundTrip()
    {
        const Client c = Client::fromMysqlDatabase(obj(R"({"id": 3, "name": "ACME", "email": "a@b.co",
            "phone": "1", "whatsapp": "2", "private_note": "vip", "twitter": null})"));
        QCOMPARE(c.toString(), QStringLiteral("Client { Clientname: 3 }"));
        QCOMPARE(c.toJson().toJsonBytes(),
                 QByteArray(R"({"id":3,"name":"ACME","fields":[{"key":"whatsapp","value":"2"},)"
                            R"({"key":"phone","value":"1"},{"key":"private_note","value":"vip"},)"
                            R"({"key":"email","value":"a@b.co"},{"key":"twitter","value":null},)"
                            R"({"key":"linkedin","value":null},{"key":"instagram","value":null}]})"));
    }

    void transactionReading()
    {
        const TransactionObject t = TransactionObject::fromMysqlDatabase(obj(R"({"id": 1, "name": "Invoice",
            "price": "-20", "currency": {"id": 2, "name": "Euro", "code": "EUR", "symbols": "€"},
            "type": "outcome", "status": "Paid", "date": "2024-03-05", "project_id": 7,
            "project": {"id": 7, "name": "Site"}})"));
        QCOMPARE(t.price, std::optional<double>(-20.0));
        QCOMPARE(t.type, std::optional<IncomeType>(IncomeType::outcome));
        QCOMPARE(t.status, std::optional<TransactionStatus>(TransactionStatus::paid));
        QCOMPARE(t.project->name, std::optional<QString>(QStringLiteral("Site")));
        // The minus goes in front of the currency sign, and no decimals are shown, unlike a
        // project's amounts.
        QCOMPARE(t.getPrice(), QStringLiteral("-€20"));
        QCOMPARE(t.getFormattedDate(), QStringLiteral("Mar 5, 2024"));
        QCOMPARE(translation(t.status), QStringLiteral("Paid"));
    }

    // The columns follow the reading order, so each row is true up to the breaking point and false
    // from there on. A missing type or a null currency is enough to end the reading.
    void transactionStopsWhereTheWireBreaks_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("hasName");
        QTest::addColumn<bool>("hasPrice");
        QTest::addColumn<bool>("hasType");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<bool>("hasDate");
        const QString head = R"("id": 1, "name": "n", "price": "5", "currency": {"id": 1, "symbols": "$"})";
        QTest::newRow("no type") << "{" + head + R"(, "status": "Paid", "date": "2024-01-01", "project_id": 3})" << true << true << false << false << false;
        // The type behind the null currency is valid and still stays unset, while the price before
        // it is kept.
        QTest::newRow("null currency") << R"({"id": 1, "name": "n", "price": "5", "currency": null, "type": "income"})" << true << true << false << false << false;
        QTest::newRow("price not numeric") << R"({"id": 1, "name": "n", "price": "abc", "currency": {}})" << true << false << false << false << false;
        QTest::newRow("price as number") << R"({"id": 1, "name": "n", "price": 5})" << true << false << false << false << false;
        QTest::newRow("bad date") << "{" + head + R"(, "type": "income", "status": "x", "date": "5.3.2024"})" << true << true << true << true << false;
        // Unknown texts do not end the reading; the date behind them is still read.
        QTest::newRow("unknown texts") << "{" + head + R"(, "type": "gift", "status": "Lost", "date": "2024-03-05 14:30:00"})" << true << true << true << true << true;
    }
    void transactionStopsWhereTheWireBreaks()
    {
        QFETCH(QString, json);
        QFETCH(bool, hasName);
        QFETCH(bool, hasPrice);
        QFETCH(bool, hasType);
        QFETCH(bool, hasStatus);
        QFETCH(bool, hasDate);
        const auto t = TransactionObject::fromMysqlDatabase(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(t.id, std::optional<qint64>(1));
        QCOMPARE(t.name.has_value(), hasName);
        QCOMPARE(t.price.has_value(), hasPrice);
        QCOMPARE(t.type.has_value(), hasType);
        QCOMPARE(t.status.has_value(), hasStatus);
        QCOMPARE(t.date.has_value(), hasDate);
        QVERIFY(!t.project);
        if (hasType) {
            QVERIFY(*t.type == IncomeType::income); // unknown text reads as income
            QVERIFY(*t.status == TransactionStatus::pending);
        }
        // Matters for the "no type" row, which sends project_id 3. That value is read after the
        // type, so it must not show up.
        if (!hasType)
            QVERIFY(!t.projectId);
    }

    // The request form differs from the one that is read: the currency shrinks to its id, the date
    // is unpadded and loses its time, and the name moves into the fields list. The unset id leaves
    // no entry.
    void transactionWriting()
    {
        TransactionObject t;
        t.price = -250.0;
        t.currency = Currency{2, QStringLiteral("Euro"), QStringLiteral("EUR"), QStringLiteral("€")};
        t.status = TransactionStatus::canceled;
        t.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        t.name = QStringLiteral("Hosting");
        t.projectId = 4;
        QCOMPARE(t.toJson().toJsonBytes(), QByteArray(R"({"price":-250,"currency_id":2,"project_id":4,"status":"Canceled",)"
                                                      R"("date":"2024-3-5","fields":[{"key":"name","value":"Hosting"}]})"));
        // The attached project's id wins over projectId.
        Project project;
        project.id = 9;
        t.project = project;
        QCOMPARE(t.toJson().toJsonObject().value(QStringLiteral("project_id")).toInteger(), 9);

        // A copy of the complete record, so the currency is the one thing missing. Writing needs
        // it for currency_id and throws rather than sending null.
        TransactionObject incomplete = t;
        incomplete.currency.reset();
        QVERIFY_THROWS_EXCEPTION(IncompleteRecordError, (void)incomplete.toJson());
    }

    // Amounts are cut toward zero, not rounded: 12.75 gives 12. The sign is taken from the price
    // before the cut, so -0.5 shows as -€0, yet it does not follow the sign bit alone, so -0.0
    // shows as €0.
    void transactionPriceDisplay_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("negative, truncated") << -12.75 << "-€12";
        QTest::newRow("positive, truncated") << 1500.5 << "€1500";
        QTest::newRow("negative zero") << -0.0 << "€0";
        QTest::newRow("small negative") << -0.5 << "-€0";
        // Default number formatting with six significant digits would turn this into an exponent;
        // it has to come out in full.
        QTest::newRow("big") << 12345678.9 << "€12345678";
    }
    void transactionPriceDisplay()
    {
        QFETCH(double, price);
        QFETCH(QString, shown);
        TransactionObject t;
        t.price = price;
        t.currency = Currency{1, {}, {}, QStringLiteral("€")};
        QCOMPARE(t.getPrice(), shown);
    }

    // Minutes are not carried into hours: 3725 seconds are 62 * 60 + 5, hence 62:05. Writing keeps
    // the keys but turns the full timestamp into 2024-3-5.
    void logRoundTripAndDuration()
    {
        LogObject log = LogObject::fromMysqlDatabase(obj(R"({"id": 5, "project_id": 7, "second": 3725,
            "date": "2024-03-05T14:30:00.000", "title": "Design"})"));
        QCOMPARE(log.getFormattedDuration(), QStringLiteral("62:05"));
        QCOMPARE(log.getasDuration(), std::chrono::seconds(3725));
        QCOMPARE(log.toJson().toJsonBytes(),
                 QByteArray(R"({"id":5,"project_id":7,"second":3725,"date":"2024-3-5","title":"Design"})"));
        QCOMPARE(log.toString(), QStringLiteral("LogObject { LogObject: 5 }"));

        // Covers the turn from 59 to 60 seconds and a three-digit minute count, which the padding
        // to two digits must not cut.
        const QList<QPair<qint64, QString>> durations{{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {6000, "100:00"}};
        for (const auto &[seconds, text] : durations) {
            log.second = seconds;
            QCOMPARE(log.getFormattedDuration(), text);
        }
        log.date.reset();
        QVERIFY_THROWS_EXCEPTION(IncompleteRecordError, (void)log.toJson());
    }

    // The order of day and month depends on the language active at the moment of the call. The
    // same log gives both forms, so its text must not be kept from an earlier call.
    void dateSkeletonFollowsTheLanguage()
    {
        LogObject log;
        log.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        QCOMPARE(log.getFormattedDate(), QStringLiteral("Mar 5, 2024"));
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QCOMPARE(log.getFormattedDate(), QStringLiteral("5 Mar 2024"));
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        // A UTC time shows its UTC day even where the local day differs.
        log.date = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
        QCOMPARE(log.getFormattedDate(), QStringLiteral("Mar 5, 2024"));
    }

    // The user is read from "user" but written as "userObject". isVoted is not written, while
    // unset members inside the user appear as null.
    void suggestionReading()
    {
        const auto s = FeatureSuggestion::fromMysqlDatabase(obj(R"({"id": 4, "user": {"id": 1, "email": "abcdefg@x.yz"},
            "title": "Dark", "description": "Please", "count": 3})"));
        QCOMPARE(s.title, std::optional<QString>(QStringLiteral("Dark")));
        QCOMPARE(s.count, 3);
        QVERIFY(!s.isVoted); // missing "isVoted" keeps the default and what came before
        QCOMPARE(s.getUserEmail(), QStringLiteral("abcde*****@*****.yz"));
        QCOMPARE(s.toString(), QStringLiteral("FeatureSuggestion { title: 4 }"));
        QCOMPARE(s.toJson().keys(), (QStringList{"id", "userObject", "title", "description", "count"}));
        QCOMPARE(s.toJson().toJsonBytes(),
                 QByteArray(R"({"id":4,"userObject":{"id":1,"name":null,"email":"abcdefg@x.yz","language":null},)"
                            R"("title":"Dark","description":"Please","count":3})"));
    }

    // Five characters of abcdefg stay readable, along with the second piece of the domain: x.yz.w
    // still gives .yz, not .w. Without a user, an at sign or a dot after it, the result is Anonym.
    // A one-letter local part is hidden completely.
    void maskedEmail_data()
    {
        QTest::addColumn<QString>("email"); // "-" means: no user at all
        QTest::addColumn<QString>("masked");
        QTest::newRow("plain") << "abcdefg@x.yz" << "abcde*****@*****.yz";
        QTest::newRow("three domain pieces") << "abcdefg@x.yz.w" << "abcde*****@*****.yz";
        QTest::newRow("no user") << "-" << "Anonym";
        QTest::newRow("no at sign") << "abcdefg.xyz" << "Anonym";
        QTest::newRow("no dot") << "abc@xyz" << "Anonym";
        QTest::newRow("dot only in local part") << "a.bc@xyz" << "Anonym";
        QTest::newRow("one-letter local part") << "a@x.yz" << "*****@*****.yz";
    }
    void maskedEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, masked);
        FeatureSuggestion s;
        if (email != QLatin1String("-"))
            s.userObject = UserObject{1, email, {}, {}};
        QCOMPARE(s.getUserEmail(), masked);
    }

    void smallRecords()
    {
        const Currency c = Currency::fromMysqlDatabase(obj(R"({"id": 1, "name": "Dollar", "code": "USD", "symbols": "$"})"));
        QCOMPARE(c.toJson().toJsonBytes(), QByteArray(R"({"id":1,"name":"Dollar","code":"USD","symbols":"$"})"));
        QCOMPARE(c.toString(), QStringLiteral("Currency { Currencyname: 1 }"));

        const Config cfg = Config::fromMysqlDatabase(obj(R"({"key": "current_application_version", "value": "45"})"));
        QCOMPARE(cfg.toString(), QStringLiteral("Config { config  name: current_application_version config value: 45 }"));

        const UserObject u = UserObject::fromMysqlDatabase(obj(R"({"id": "12", "name": "x"})"));
        QVERIFY(!u.id); // a text id stops the reading at once
        QVERIFY(!u.name);

        BackendFields language;
        // Without a list the fields key is left out altogether, not written as null or as an empty
        // array.
        QCOMPARE(language.toJson().toJsonBytes(), QByteArray("{}"));
        language.fields = std::vector<Fields>{{QStringLiteral("language"), QStringLiteral("tr")}};
        QCOMPARE(language.toJson().toJsonBytes(), QByteArray(R"({"fields":[{"key":"language","value":"tr"}]})"));

        QCOMPARE(toString(ProjectStatus::active), QStringLiteral("ProjectStatus.active"));
        QCOMPARE(toString(TransactionStatus::canceled), QStringLiteral("TransactionStatus.canceled"));
        // translation takes an optional, and an unset status gives an empty text instead of a
        // default name.
        QCOMPARE(translation(std::nullopt), QString());
    }

    // The expected text begins with the kind of time, because the digits alone would not tell
    // 14:30 local from 14:30 UTC. Without a zone the result is local; Z or an offset makes it UTC.
    void isoDateParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utcOrLocal"); // "" when rejected
        QTest::newRow("date only") << "2024-03-05" << "local 2024-03-05T00:00:00.000";
        QTest::newRow("space and time") << "2024-03-05 14:30:00" << "local 2024-03-05T14:30:00.000";
        QTest::newRow("T, millis, Z") << "2024-03-05T14:30:00.000Z" << "utc 2024-03-05T14:30:00.000";
        QTest::newRow("hours and minutes") << "2024-03-05T14:30" << "local 2024-03-05T14:30:00.000";
        QTest::newRow("micro fraction") << "2024-03-05T14:30:00.123456Z" << "utc 2024-03-05T14:30:00.123";
        // The offset is subtracted to reach UTC: 14:30 at +03:00 is 11:30, and in the next row
        // 01:30 at -02:30 is 04:00.
        QTest::newRow("offset with colon") << "2024-03-05T14:30:00+03:00" << "utc 2024-03-05T11:30:00.000";
        QTest::newRow("offset without colon") << "2024-03-05T01:30:00-0230" << "utc 2024-03-05T04:00:00.000";
        QTest::newRow("space before zone") << "2024-03-05 14:30:00 Z" << "utc 2024-03-05T14:30:00.000";
        // From here on the texts must be refused. Year, month and day need their full width, a T
        // or a zone needs a time with it, and no other text may follow.
        QTest::newRow("one-digit month") << "2024-3-05" << "";
        QTest::newRow("unpadded") << "2024-3-5" << "";
        QTest::newRow("two-digit year") << "24-03-05" << "";
        QTest::newRow("no day") << "2024-03" << "";
        QTest::newRow("hour 24") << "2024-03-05T24:00:00" << "";
        QTest::newRow("zone without time") << "2024-03-05Z" << "";
        QTest::newRow("T without time") << "2024-03-05T" << "";
        QTest::newRow("trailing junk") << "2024-03-05 14:30:00 tomorrow" << "";
        // A Unicode-aware check such as QChar::isDigit accepts these digits, so the parser has to
        // insist on ASCII ones.
        QTest::newRow("non-ASCII digits") << "٢٠٢٤-03-05" << "";
        QTest::newRow("empty") << "" << "";
    }
    void isoDateParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, utcOrLocal);
        const auto parsed = parseIsoDateTime(text);
        if (utcOrLocal.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        const QString shown = (parsed->timeSpec() == Qt::UTC ? QStringLiteral("utc ") : QStringLiteral("local ")) +
                              parsed->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        QCOMPARE(shown, utcOrLocal);
    }

    // The name is read after the id and so shows whether the id was accepted: 5.5 and true end the
    // reading, 5 does not.
    void integersAreNotDoubles()
    {
        QVERIFY(!Currency::fromMysqlDatabase(obj(R"({"id": 5.5, "name": "x"})")).name);
        QVERIFY(!Currency::fromMysqlDatabase(obj(R"({"id": true, "name": "x"})")).name);
        QCOMPARE(Currency::fromMysqlDatabase(obj(R"({"id": 5, "name": "x"})")).name, std::optional<QString>("x"));
        // This is 2^53 + 1, which a double cannot represent, so the id must not pass through one
        // on its way in.
        QCOMPARE(Currency::fromMysqlDatabase(obj(R"({"id": 9007199254740993})")).id, std::optional<qint64>(9007199254740993));
    }

    // Transactions and logs are written in this form. parseIsoDateTime refuses it, so the two are
    // not a matching pair.
    void unpaddedDates()
    {
        QCOMPARE(toUnpaddedDate(QDate(2024, 3, 5)), QStringLiteral("2024-3-5"));
        QCOMPARE(toUnpaddedDate(QDate(2024, 12, 31)), QStringLiteral("2024-12-31"));
    }
};

// Provides a QCoreApplication, so coroutines get an event loop without a display. The moc include
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
