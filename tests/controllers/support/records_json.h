/*
 * Builds the JSON bodies the tests give as the service's answers. The record builders fill a fixed
 * set of keys from plain arguments, and envelope() wraps one record or an array of them the way a
 * response carries it. Keys a builder leaves out, such as a project's rate or client name, are
 * added by the test that needs them.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Records as the service sends them (see the readers in core/src/model).
namespace brivane::testing::json {

// Takes a QJsonValue, so a single object and an array both convert to it without a cast.
inline QJsonObject envelope(const QJsonValue &data)
{
    return QJsonObject{{QStringLiteral("data"), data}};
}

inline QJsonObject client(qint64 id, const QString &name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

inline QJsonObject project(qint64 id, const QString &name, qint64 clientId, const QString &status = QStringLiteral("Active"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("client_id"), clientId},
            {QStringLiteral("status"), status}};
}

// The code also serves as the name, so currency(1, "USD", "$") has "USD" under both keys.
inline QJsonObject currency(qint64 id, const QString &code, const QString &symbol)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), code},
            {QStringLiteral("code"), code},
            {QStringLiteral("symbols"), symbol}};
}

// The price is text and its sign is not checked against the type; the caller keeps the two in
// step.
inline QJsonObject transaction(qint64 id, const QString &name, const QString &price, const QString &type,
                               const QString &status, const QString &date, qint64 projectId,
                               const QJsonObject &money = currency(1, QStringLiteral("USD"), QStringLiteral("$")))
{
    return {{QStringLiteral("id"), id},        {QStringLiteral("name"), name},     {QStringLiteral("price"), price},
            {QStringLiteral("currency"), money}, {QStringLiteral("type"), type},     {QStringLiteral("status"), status},
            {QStringLiteral("date"), date},    {QStringLiteral("project_id"), projectId}};
}

// The time is in seconds: 5400 stands for an hour and a half.
inline QJsonObject log(qint64 id, qint64 projectId, qint64 second, const QString &date = QStringLiteral("2024-01-15"),
                       const QString &title = QString())
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("project_id"), projectId},
            {QStringLiteral("second"), second},
            {QStringLiteral("date"), date},
            {QStringLiteral("title"), title}};
}

// The description is made from the title: "Dark" gives "Dark in more words".
inline QJsonObject suggestion(qint64 id, const QString &title, qint64 count, bool voted)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), title + QStringLiteral(" in more words")},
            {QStringLiteral("count"), count},
            {QStringLiteral("isVoted"), voted}};
}

} // namespace brivane::testing::json
