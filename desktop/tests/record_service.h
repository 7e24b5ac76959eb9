#pragma once

// A small in-memory stand-in for the service behind the client and project
// screens, answering on the scripted HTTPS peer: clients, projects, work
// logs and transactions that creates, updates and deletes really change,
// so a flow through the window sees what it saved. A test can make the next
// write fail with the service's message.

#include "app_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace brivane::testing {

struct RecordService {
    QMap<qint64, QJsonObject> clients;
    QMap<qint64, QJsonObject> projects;
    QJsonArray logs;
    QJsonArray transactions;
    qint64 nextId = 100;
    // The next POST or PUT is refused with this message (422).
    QString refuseNextWrite;
    QString exportUrl = QStringLiteral("https://files.example.com/exports/logs.xlsx");
    // The next work-log export is refused with this message (422).
    QString refuseNextExport;

    static ScriptedResponse reply(int status, const QJsonObject &body)
    {
        return ScriptedResponse{status, QJsonDocument(body).toJson()};
    }
    static ScriptedResponse data(const QJsonValue &value) { return reply(200, QJsonObject{{"data", value}}); }

    static QJsonObject currency(qint64 id, const QString &code, const QString &symbol)
    {
        return {{"id", id}, {"name", code}, {"code", code}, {"symbols", symbol}};
    }

    qint64 addClient(const QString &name, const QString &email = {}, const QString &phone = {})
    {
        const qint64 id = nextId++;
        QJsonObject c{{"id", id}, {"name", name}};
        if (!email.isEmpty())
            c.insert("email", email);
        if (!phone.isEmpty())
            c.insert("phone", phone);
        clients.insert(id, c);
        return id;
    }

    // `rate` or `budget` below zero: absent.
    qint64 addProject(const QString &name, qint64 clientId, double rate, double budget, const QString &symbol,
                      const QString &status = QStringLiteral("Active"))
    {
        const qint64 id = nextId++;
        QJsonObject p{{"id", id}, {"name", name}, {"client_id", clientId}, {"status", status}};
        if (rate >= 0)
            p.insert("hourly_rate", QString::number(rate));
        if (budget >= 0)
            p.insert("total_budget", QString::number(budget));
        if (!symbol.isEmpty())
            p.insert("currency_symbol", symbol);
        projects.insert(id, withClientName(p));
        return id;
    }

    QJsonObject withClientName(QJsonObject project) const
    {
        const qint64 clientId = project.value("client_id").toInteger();
        if (clients.contains(clientId))
            project.insert("client_name", clients.value(clientId).value("name"));
        else
            project.remove("client_name");
        return project;
    }

    // A record as the client sends it: top-level keys plus a "fields" list
    // of key/value pairs; stored flat, as the service reads it back.
    static QJsonObject flatten(const QJsonObject &body)
    {
        QJsonObject out = body;
        out.remove("fields");
        for (const QJsonValue &pair : body.value("fields").toArray()) {
            const QJsonObject kv = pair.toObject();
            const QJsonValue value = kv.value("value");
            if (value.isNull())
                continue;
            // The service sends amounts as decimal text.
            out.insert(kv.value("key").toString(), value.isDouble() ? QJsonValue(QString::number(value.toDouble())) : value);
        }
        return out;
    }

    static QJsonArray values(const QMap<qint64, QJsonObject> &map)
    {
        QJsonArray out;
        for (const QJsonObject &o : map)
            out.append(o);
        return out;
    }

    std::optional<ScriptedResponse> handle(const RecordedRequest &r)
    {
        const QString path = QString::fromUtf8(r.path);
        const QStringList parts = path.split('/', Qt::SkipEmptyParts);
        const bool write = r.method == "POST" || r.method == "PUT";
        if (write && !refuseNextWrite.isEmpty() && !path.startsWith("/export")) {
            const QString message = std::exchange(refuseNextWrite, QString());
            return reply(422, QJsonObject{{"message", message}});
        }
        if (r.method == "GET" && path == "/user/")
            return data(kUser);
        if (r.method == "GET" && path == "/currencies/")
            return data(QJsonArray{currency(1, "USD", "$"), currency(2, "EUR", "€")});
        if (path == "/export-log-data-project") {
            if (!refuseNextExport.isEmpty())
                return reply(422, QJsonObject{{"message", std::exchange(refuseNextExport, QString())}});
            return reply(200, QJsonObject{{"export_data_url", exportUrl}});
        }
        if (parts.size() >= 1 && (parts[0] == "clients" || parts[0] == "projects")) {
            QMap<qint64, QJsonObject> &store = parts[0] == "clients" ? clients : projects;
            const bool isProject = parts[0] == "projects";
            if (r.method == "GET" && parts.size() == 1)
                return data(values(store));
            const qint64 id = parts.size() > 1 ? parts[1].toLongLong() : 0;
            if (r.method == "GET")
                return store.contains(id) ? data(store.value(id)) : reply(404, QJsonObject{{"message", "Not found"}});
            if (r.method == "POST") {
                QJsonObject record = flatten(r.jsonBody());
                record.insert("id", nextId++);
                if (isProject)
                    record = withClientName(record);
                store.insert(record.value("id").toInteger(), record);
                return data(record);
            }
            if (r.method == "PUT") {
                QJsonObject record = flatten(r.jsonBody());
                record.insert("id", id);
                if (isProject)
                    record = withClientName(record);
                store.insert(id, record);
                return data(record);
            }
            if (r.method == "DELETE") {
                const bool removed = store.remove(id) > 0;
                return reply(200, QJsonObject{{"result", removed}});
            }
        }
        if (r.method == "GET" && path == "/logs/")
            return data(logs);
        if (r.method == "POST" && path == "/logs") {
            // Stored as the service stores it: the unpadded date sent
            // ("2027-1-5") comes back in ISO form.
            QJsonObject log = r.jsonBody();
            log.insert("id", nextId++);
            log.insert("date", QDate::fromString(log.value("date").toString(), "yyyy-M-d").toString(Qt::ISODate));
            logs.append(log);
            return reply(201, QJsonObject{{"data", log}});
        }
        if (r.method == "GET" && path == "/transactions/")
            return data(transactions);
        if (r.method == "GET" && path.endsWith('/'))
            return data(QJsonArray{});
        return reply(200, QJsonObject{});
    }

    // Answers every request of the harness's peer from here on.
    void install(AppHarness &app)
    {
        app.peer->setHandler([this](const RecordedRequest &r) { return handle(r); });
    }
};

} // namespace brivane::testing
