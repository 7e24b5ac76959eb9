#pragma once

// The changes the soak test makes on a client: a creation of any kind (a
// project of a client made offline as readily as of one the service knows),
// an update (also of a record made offline, also moving it under another
// record), a deletion, or one of them that the service must refuse. Each is
// made from what the client's store holds at that moment and told to the
// oracle as the store took it.

#include "soak_oracle.h"
#include "soak_process.h"

#include <random>
#include <vector>

namespace brivane::soak {

// A client's store as its dump lists it.
struct Snapshot {
    QMap<RecordKind, QList<StoredRecord>> records;
    QMap<qint64, Listed> changes;
    int waiting = 0;

    [[nodiscard]] std::optional<StoredRecord> find(RecordKind kind, qint64 id) const
    {
        for (const StoredRecord &record : records.value(kind)) {
            if (record.id == id)
                return record;
        }
        return std::nullopt;
    }
};

inline Snapshot readDump(const QJsonObject &dump)
{
    Snapshot out;
    const QJsonObject records = dump.value(QStringLiteral("records")).toObject();
    for (RecordKind kind : kKinds) {
        for (const QJsonValue &entry : records.value(recordKindName(kind)).toArray()) {
            out.records[kind].append(StoredRecord{kind, entry[QStringLiteral("id")].toInteger(),
                                                  entry[QStringLiteral("revision")].toInteger(),
                                                  entry[QStringLiteral("record")].toObject()});
        }
    }
    for (const QJsonValue &entry : dump.value(QStringLiteral("changes")).toArray()) {
        Listed listed{entry[QStringLiteral("state")].toString(), entry[QStringLiteral("reason")].toString(), {}};
        if (entry[QStringLiteral("service")].isObject())
            listed.serviceVersion = entry[QStringLiteral("service")].toObject();
        if (listed.state == QLatin1String("waiting"))
            ++out.waiting;
        out.changes.insert(entry[QStringLiteral("order")].toInteger(), listed);
    }
    return out;
}

class ChangeMaker
{
public:
    ChangeMaker(std::vector<std::unique_ptr<ClientProcess>> &clients, Oracle &oracle, std::mt19937_64 &random)
        : m_clients(clients)
        , m_oracle(oracle)
        , m_random(random)
    {
    }
    void setCurrency(qint64 id) { m_currencyId = id; }

private:
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }

    // Queues a change on `client` and tells the oracle what it was.
    bool queue(int client, const QJsonObject &command, Issued issued)
    {
        const std::optional<QJsonObject> answer = m_clients[client]->call(command);
        if (!answer || !answer->value(QStringLiteral("ok")).toBool()) {
            qWarning().noquote() << "a change was not queued:" << QJsonDocument(answer.value_or(QJsonObject())).toJson();
            return false;
        }
        // A deletion that only took back a creation never sent has no place
        // in the queue: it is told under an order no queued change has.
        const qint64 order = answer->value(QStringLiteral("withdrawn")).toBool()
            ? --m_withdrawnOrder
            : answer->value(QStringLiteral("order")).toInteger();
        m_oracle.issued(client, order, issued);
        return true;
    }

    // A parent of `kind` from the store: a record made here offline as readily as one the service knows.
    std::optional<StoredRecord> pickParent(const Snapshot &store, RecordKind kind)
    {
        const QList<StoredRecord> &candidates = store.records.value(parentKind(kind));
        if (candidates.isEmpty())
            return std::nullopt;
        return candidates[below(int(candidates.size()))];
    }

public:
    bool create(int client, const Snapshot &store, bool refused)
    {
        RecordKind kind = RecordKind::Client;
        const qsizetype clients = store.records.value(RecordKind::Client).size();
        const qsizetype projects = store.records.value(RecordKind::Project).size();
        const qsizetype entries = store.records.value(RecordKind::Transaction).size() + store.records.value(RecordKind::Log).size();
        const int roll = below(100);
        if (clients == 0 || (!refused && roll < 12 && clients < 10))
            kind = RecordKind::Client;
        else if (projects == 0 || roll < 35 || refused)
            kind = projects < 20 || refused ? RecordKind::Project : RecordKind::Transaction;
        else
            kind = roll < 68 ? RecordKind::Transaction : RecordKind::Log;
        if (entries > 80 && kind != RecordKind::Client && kind != RecordKind::Project)
            return remove(client, store); // keeps the stores small enough to read at every step
        Issued issued{ChangeOperation::Create, kind, QStringLiteral("%1%2").arg(QChar(u'a' + client)).arg(++m_tags),
                      QStringLiteral("0"), {}, refused, {}};
        qint64 parentId = 0;
        if (kind != RecordKind::Client) {
            const std::optional<StoredRecord> parent = pickParent(store, kind);
            parentId = parent->id;
            issued.parentTag = tagOf(textOf(parent->kind, parent->record));
            m_oracle.attached(issued.tag, issued.parentTag);
        }
        QString text = issued.tag + QLatin1Char('#') + issued.stamp;
        if (refused)
            text += QLatin1Char(' ') + QString(250, QLatin1Char('x')); // longer than any name may be
        const QJsonObject values = recordValues(kind, text, parentId, m_currencyId, below(1000));
        return queue(client,
                     QJsonObject{{QStringLiteral("op"), QStringLiteral("create")},
                                 {QStringLiteral("kind"), recordKindName(kind)},
                                 {QStringLiteral("values"), values}},
                     issued);
    }

    std::optional<StoredRecord> pickRecord(const Snapshot &store, bool forDeletion)
    {
        QList<StoredRecord> all;
        for (RecordKind kind : kKinds) {
            // A client's deletion takes all under it: rarely.
            if (forDeletion && kind == RecordKind::Client && below(6) != 0)
                continue;
            if (forDeletion && kind == RecordKind::Project && below(3) != 0)
                continue;
            all << store.records.value(kind);
        }
        if (all.isEmpty())
            return std::nullopt;
        return all[below(int(all.size()))];
    }

    bool update(int client, const Snapshot &store, bool refused)
    {
        std::optional<StoredRecord> target = pickRecord(store, false);
        if (refused) {
            const QList<StoredRecord> &clients = store.records.value(RecordKind::Client);
            target = clients.isEmpty() ? std::nullopt : std::optional(clients[below(int(clients.size()))]);
        }
        if (!target)
            return create(client, store, refused);
        const QString was = textOf(target->kind, target->record);
        Issued issued{ChangeOperation::Update, target->kind, tagOf(was), QStringLiteral("u%1").arg(++m_updates),
                      stampOf(was), refused, {}};
        qint64 parentId = parentIdOf(target->kind, target->record);
        if (target->kind != RecordKind::Client && below(3) == 0) {
            // Moved under another record: a cross reference that may name one made offline.
            if (const std::optional<StoredRecord> parent = pickParent(store, target->kind))
                parentId = parent->id;
        }
        if (const std::optional<StoredRecord> parent = store.find(parentKind(target->kind), parentId);
            parent && target->kind != RecordKind::Client) {
            issued.parentTag = tagOf(textOf(parent->kind, parent->record));
            m_oracle.attached(issued.tag, issued.parentTag);
        }
        QString text = issued.tag + QLatin1Char('#') + issued.stamp;
        if (refused)
            text += QLatin1Char(' ') + QString(250, QLatin1Char('x'));
        const QJsonObject values = recordValues(target->kind, text, parentId, m_currencyId, below(1000));
        return queue(client,
                     QJsonObject{{QStringLiteral("op"), QStringLiteral("update")},
                                 {QStringLiteral("kind"), recordKindName(target->kind)},
                                 {QStringLiteral("id"), target->id},
                                 {QStringLiteral("values"), values}},
                     issued);
    }

    bool remove(int client, const Snapshot &store)
    {
        const std::optional<StoredRecord> target = pickRecord(store, true);
        if (!target)
            return create(client, store, false);
        const QString was = textOf(target->kind, target->record);
        Issued issued{ChangeOperation::Delete, target->kind, tagOf(was), {}, stampOf(was), false, {}};
        return queue(client,
                     QJsonObject{{QStringLiteral("op"), QStringLiteral("delete")},
                                 {QStringLiteral("kind"), recordKindName(target->kind)},
                                 {QStringLiteral("id"), target->id}},
                     issued);
    }

private:
    std::vector<std::unique_ptr<ClientProcess>> &m_clients;
    Oracle &m_oracle;
    std::mt19937_64 &m_random;
    qint64 m_currencyId = 0;
    qint64 m_withdrawnOrder = 0;
    int m_tags = 0;
    int m_updates = 0;
};

} // namespace brivane::soak
