/*
 * Turns one queued change into the map that a list of pending changes shows. The user's values
 * and, where there is one, the service's record run through the same table of fields, and each
 * field becomes display text by its Shown tag. Everything after that works on those texts: whether
 * a row appears, whether the two sides differ and what the summary of losses says. Names found in
 * a record are preferred to those the callbacks look up by id.
 */
#include "controllers/parts/pending_change_view.h"

#include "helpers/date_format.h"
#include "local_store/account_records.h"
#include "helpers/locale_number.h"
#include "translations.h"

#include <QDate>
#include <QVariantList>

#include <cmath>
#include <vector>

namespace brivane {

namespace {

QString phrase(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

enum class Shown { Text, Money, Date, Minutes, Client, Project, ProjectStatus, TransactionStatus, Direction };

struct FieldSpec {
    const char *key;
    const char *label; // translation key
    Shown shown;
};

// The fields a person recognises a record by, in the order its form shows them.
const std::vector<FieldSpec> &fieldsOf(RecordKind kind)
{
    // The tables are function statics, built on the first call and alive until the program ends,
    // so the reference returned stays valid.
    static const std::vector<FieldSpec> client{
        {"name", "name", Shown::Text},         {"email", "email", Shown::Text},
        {"phone", "phone", Shown::Text},       {"whatsapp", "whatsappPhone", Shown::Text},
        {"private_note", "note", Shown::Text},
    };
    static const std::vector<FieldSpec> project{
        {"name", "projectName", Shown::Text},          {"client_id", "client", Shown::Client},
        {"status", "status", Shown::ProjectStatus},     {"hourly_rate", "hourly", Shown::Money},
        {"total_budget", "budget", Shown::Money},       {"start_date", "startDate", Shown::Date},
        {"end_date", "endDate", Shown::Date},           {"private_note", "note", Shown::Text},
    };
    // price stands here twice, once for the amount and once for income or outcome, so a row is
    // identified by key and label together: price.price and price.type.
    static const std::vector<FieldSpec> transaction{
        {"name", "name", Shown::Text},          {"price", "price", Shown::Money},
        {"price", "type", Shown::Direction},    {"status", "status", Shown::TransactionStatus},
        {"date", "date", Shown::Date},          {"project_id", "project", Shown::Project},
    };
    static const std::vector<FieldSpec> log{
        {"title", "logTitle", Shown::Text},
        {"project_id", "project", Shown::Project},
        {"second", "pendingDuration", Shown::Minutes},
        {"date", "date", Shown::Date},
    };
    switch (kind) {
    case RecordKind::Client:
        return client;
    case RecordKind::Project:
        return project;
    case RecordKind::Transaction:
        return transaction;
    case RecordKind::Log:
        return log;
    }
    // Reached only by a value that is none of the enumerators. A new kind needs its own table and
    // case, or it would show the client's fields.
    return client;
}

QString kindLabel(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Client:
        return phrase("client");
    case RecordKind::Project:
        return phrase("project");
    case RecordKind::Transaction:
        return phrase("transaction");
    case RecordKind::Log:
        return phrase("pendingKindLog");
    }
    return {};
}

std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Accepts a bare id or an object that holds one, unwrapping by recursion: 7, "7" and {"id": 7} all
// give 7. A missing or unreadable id gives nothing.
std::optional<qint64> idOf(const QJsonValue &value)
{
    if (value.isObject())
        return idOf(value.toObject().value(QStringLiteral("id")));
    if (const auto number = numberOf(value))
        return qint64(std::llround(*number));
    return std::nullopt;
}

// The currency a record's amounts are in, as a symbol.
QString symbolOf(RecordKind kind, const QJsonObject &record, const PendingChangeNames &names)
{
    // A project holds its currency as plain text, not as an object or id. The symbol wins, and the
    // currency text stands in when the symbol is empty.
    if (kind == RecordKind::Project) {
        const QString symbol = record.value(QStringLiteral("currency_symbol")).toString();
        return symbol.isEmpty() ? record.value(QStringLiteral("currency")).toString() : symbol;
    }
    const QJsonValue currency = record.value(QStringLiteral("currency"));
    if (currency.isObject()) {
        const QJsonObject c = currency.toObject();
        const QString symbols = c.value(QStringLiteral("symbols")).toString();
        if (!symbols.isEmpty())
            return symbols;
        // The callback is tested as well as the id, because calling an empty std::function throws.
        // With no callback the symbol ends up empty.
        if (const auto id = idOf(c.value(QStringLiteral("id"))); id && names.currencySymbol)
            return names.currencySymbol(*id);
    }
    if (const auto id = idOf(record.value(QStringLiteral("currency_id"))); id && names.currencySymbol)
        return names.currencySymbol(*id);
    return {};
}

// The time part is cut off before parsing and no zone conversion is made, so
// "2024-05-10T23:30:00Z" stays 10 May everywhere. Text that is no date comes back unchanged rather
// than vanishing from the row.
QString dateText(const QJsonValue &value)
{
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Dates travel as "2024-5-10" or with a time ("2024-05-10T00:00:00Z").
    text = text.section(QLatin1Char('T'), 0, 0).section(QLatin1Char(' '), 0, 0);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!date.isValid())
        return value.toString();
    return formatDateSkeleton(QDateTime(date, QTime(12, 0)), allTranslations().currentLanguage());
}

QString statusText(const QString &wire, std::initializer_list<const char *> keys)
{
    // Only the comparison ignores case, so "Active" and "active" get the same translated word. A
    // status outside the list is shown as it came.
    const QString lower = wire.toLower();
    for (const char *key : keys) {
        if (lower == QLatin1String(key))
            return phrase(key);
    }
    return wire;
}

QString shownValue(const FieldSpec &field, RecordKind kind, const QJsonObject &record, const PendingChangeNames &names)
{
    const QJsonValue value = record.value(QLatin1String(field.key));
    if (value.isUndefined() || value.isNull())
        return {};
    switch (field.shown) {
    case Shown::Text:
        return value.isString() ? value.toString().trimmed() : value.toVariant().toString();
    case Shown::Money: {
        const auto amount = numberOf(value);
        if (!amount)
            return value.toString();
        // The sign of a transaction is its direction, shown on its own row.
        return phrase("reportMoneyPattern").arg(LocaleNumber::write(std::fabs(*amount)), symbolOf(kind, record, names)).trimmed();
    }
    case Shown::Direction: {
        const auto amount = numberOf(value);
        if (!amount)
            return {};
        return *amount < 0 ? phrase("outcome") : phrase("income");
    }
    case Shown::Date:
        return dateText(value);
    case Shown::Minutes: {
        const auto seconds = numberOf(value);
        // Seconds are rounded to the nearest minute, halves away from zero: 90 gives 1.5 and shows
        // 2, 80 gives 1.33 and shows 1.
        return seconds ? phrase("minutesCount").arg(qint64(std::llround(*seconds / 60.0))) : QString();
    }
    case Shown::Client:
    case Shown::Project: {
        // The service's record carries the name beside the id.
        const QJsonValue nested = record.value(field.shown == Shown::Client ? QStringLiteral("client")
                                                                            : QStringLiteral("project"));
        if (nested.isObject() && !nested.toObject().value(QStringLiteral("name")).toString().isEmpty())
            return nested.toObject().value(QStringLiteral("name")).toString();
        if (field.shown == Shown::Client && !record.value(QStringLiteral("client_name")).toString().isEmpty())
            return record.value(QStringLiteral("client_name")).toString();
        // With no name in the record the id is looked up. Id 0 shows nothing; an id without a
        // known name shows as "#12", so that two different unknown projects still compare as
        // different.
        const auto id = idOf(value);
        if (!id || *id == 0)
            return {};
        const auto &lookup = field.shown == Shown::Client ? names.clientName : names.projectName;
        const QString name = lookup ? lookup(*id) : QString();
        return name.isEmpty() ? QStringLiteral("#%1").arg(*id) : name;
    }
    case Shown::ProjectStatus:
        return statusText(value.toString(), {"active", "passive"});
    case Shown::TransactionStatus:
        return statusText(value.toString(), {"paid", "pending", "canceled"});
    }
    return {};
}

QString titleOf(RecordKind kind, const QJsonObject &record)
{
    return record.value(kind == RecordKind::Log ? QStringLiteral("title") : QStringLiteral("name")).toString().trimmed();
}

} // namespace

QVariantMap pendingChangeEntry(const QueuedChange &change, const PendingChangeNames &names)
{
    // The user's body lists the optional fields as pairs; the service's
    // record has them beside the others.
    const QJsonObject mine = AccountRecords::flatValues(change);
    const bool hasTheirs = change.serviceVersion.has_value();
    const QJsonObject theirs = hasTheirs ? *change.serviceVersion : QJsonObject();
    const bool deletion = change.operation == ChangeOperation::Delete;

    QVariantList rows;
    QStringList lost;
    for (const FieldSpec &field : fieldsOf(change.kind)) {
        // A deletion has no values of the user's to show, so mine stays empty and the service's
        // side alone fills the rows.
        const QString my = deletion ? QString() : shownValue(field, change.kind, mine, names);
        const QString their = hasTheirs ? shownValue(field, change.kind, theirs, names) : QString();
        if (my.isEmpty() && their.isEmpty())
            continue;
        // The texts are compared, not the raw values, so a number 12.5 and a string "12.50" in the
        // same currency do not count as a difference.
        const bool differs = hasTheirs && !deletion && my != their;
        rows.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(field.key) + QLatin1Char('.') + QLatin1String(field.label)},
                                {QStringLiteral("label"), phrase(field.label)},
                                {QStringLiteral("mine"), my},
                                {QStringLiteral("theirs"), their},
                                {QStringLiteral("differs"), differs}});
        // Only values of the user's that the service lacks are listed. A field the user emptied
        // while the service holds "x" differs, yet adds nothing here, as there is no typed value
        // to lose.
        if (!my.isEmpty() && (!hasTheirs || differs))
            lost << phrase(field.label) + QStringLiteral(": ") + my;
    }

    QString title = titleOf(change.kind, mine);
    if (title.isEmpty() && hasTheirs)
        title = titleOf(change.kind, theirs);
    if (title.isEmpty())
        title = kindLabel(change.kind);

    QString operation;
    QString operationText;
    switch (change.operation) {
    case ChangeOperation::Create:
        operation = QStringLiteral("create");
        operationText = phrase("pendingMadeHere");
        break;
    case ChangeOperation::Update:
        operation = QStringLiteral("update");
        operationText = phrase("pendingChangedHere");
        break;
    case ChangeOperation::Delete:
        operation = QStringLiteral("delete");
        operationText = phrase("pendingDeletedHere");
        // The loop above adds nothing for a deletion, so this phrase is the whole summary.
        lost << phrase("pendingLostDeletion");
        break;
    }

    // Every state other than Conflict is reported as refused, so this expects only changes that
    // were set aside.
    const bool conflict = change.state == ChangeState::Conflict;
    QString reason;
    if (conflict)
        reason = hasTheirs ? phrase("changedElsewhere") : phrase("deletedElsewhere");
    else
        reason = phrase("pendingRefused").arg(change.reason.trimmed().isEmpty() ? phrase("somethingWrong") : change.reason.trimmed());

    // The lost entry falls back to the operation text when no field was listed, for example in a
    // conflict where both sides show the same values.
    return QVariantMap{
        {QStringLiteral("order"), change.order},
        {QStringLiteral("kind"), kindLabel(change.kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("operation"), operation},
        {QStringLiteral("operationText"), operationText},
        {QStringLiteral("state"), conflict ? QStringLiteral("conflict") : QStringLiteral("refused")},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("canReapply"), conflict},
        {QStringLiteral("hasTheirs"), hasTheirs},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("lost"), lost.isEmpty() ? operationText : lost.join(QStringLiteral("; "))},
    };
}

} // namespace brivane
