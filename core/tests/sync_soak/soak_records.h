#pragma once

// The records the soak test makes, and how it reads them back. Every record
// carries its history in its one text field (a client's, project's or
// transaction's name, a work log's title): "<tag>#<stamp>", the tag naming
// the creation once and for all, the stamp the change that wrote the text
// ("0" for the creation, "u<n>" for the n-th update of the run). A text the
// service must refuse has a long tail after a space.

#include "local_store/local_store.h"
#include "model/currency.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace brivane::soak {

inline const std::array<RecordKind, 4> kKinds{RecordKind::Client, RecordKind::Project, RecordKind::Transaction,
                                              RecordKind::Log};

inline QString textKey(RecordKind kind)
{
    return kind == RecordKind::Log ? QStringLiteral("title") : QStringLiteral("name");
}

// The record's text, whether it is held as the service wrote it or as it was
// queued (a transaction's name goes out as a "fields" pair).
inline QString textOf(RecordKind kind, const QJsonObject &record)
{
    const QString key = textKey(kind);
    if (record.value(key).isString())
        return record.value(key).toString();
    for (const QJsonValue &pair : record.value(QStringLiteral("fields")).toArray()) {
        if (pair[QStringLiteral("key")].toString() == key)
            return pair[QStringLiteral("value")].toString();
    }
    return {};
}

inline QString tagOf(const QString &text) { return text.section(QLatin1Char('#'), 0, 0); }
inline QString stampOf(const QString &text)
{
    return text.section(QLatin1Char('#'), 1).section(QLatin1Char(' '), 0, 0);
}

// The id of the record above this one (a project's client, the project of a
// transaction or work log); 0 for a client.
inline qint64 parentIdOf(RecordKind kind, const QJsonObject &record)
{
    if (kind == RecordKind::Client)
        return 0;
    const char *field = kind == RecordKind::Project ? "client_id" : "project_id";
    return record.value(QLatin1String(field)).toInteger();
}

inline RecordKind parentKind(RecordKind kind)
{
    return kind == RecordKind::Project ? RecordKind::Client : RecordKind::Project;
}

// The body the program would queue for that record: its JSON as written.
inline QJsonObject recordValues(RecordKind kind, const QString &text, qint64 parentId, qint64 currencyId, int variant)
{
    const QDateTime day(QDate(2026, 12, 1 + variant % 28), QTime(0, 0));
    switch (kind) {
    case RecordKind::Client: {
        Client client;
        client.name = text;
        client.phone = QStringLiteral("+90 555 %1").arg(variant);
        return client.toJson().toJsonObject();
    }
    case RecordKind::Project: {
        Project project;
        project.name = text;
        project.clientId = parentId;
        project.hourlyRate = 40.0 + variant % 50;
        project.currency = QStringLiteral("USD");
        project.status = variant % 3 == 0 ? ProjectStatus::passive : ProjectStatus::active;
        return project.toJson().toJsonObject();
    }
    case RecordKind::Transaction: {
        TransactionObject transaction;
        Currency currency;
        currency.id = currencyId;
        transaction.currency = currency;
        transaction.price = variant % 2 ? 100.5 + variant : -(20.25 + variant);
        transaction.status = TransactionStatus(variant % 3);
        transaction.date = day;
        transaction.name = text;
        transaction.projectId = parentId;
        return transaction.toJson().toJsonObject();
    }
    case RecordKind::Log: {
        LogObject log;
        log.projectId = parentId;
        log.second = 60 + variant * 7;
        log.date = day;
        log.title = text;
        return log.toJson().toJsonObject();
    }
    }
    return {};
}

// A record as the client reads it, written again: what both sides must agree
// on (the fields the record owns; names joined in from other records, such as
// a project's client name, are not the record's own).
inline QString canonical(RecordKind kind, const QJsonObject &record)
{
    QJsonObject out;
    switch (kind) {
    case RecordKind::Client:
        out = Client::fromMysqlDatabase(record).toJson().toJsonObject();
        break;
    case RecordKind::Project:
        out = Project::fromMysqlDatabase(record).toJson().toJsonObject();
        break;
    case RecordKind::Transaction: {
        const TransactionObject transaction = TransactionObject::fromMysqlDatabase(record);
        if (transaction.currency && transaction.status && transaction.date)
            out = transaction.toJson().toJsonObject();
        out.insert(QStringLiteral("id"), transaction.id ? QJsonValue(*transaction.id) : QJsonValue());
        break;
    }
    case RecordKind::Log: {
        const LogObject log = LogObject::fromMysqlDatabase(record);
        if (log.date)
            out = log.toJson().toJsonObject();
        break;
    }
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

using CanonicalList = QMap<qint64, QString>;

} // namespace brivane::soak
