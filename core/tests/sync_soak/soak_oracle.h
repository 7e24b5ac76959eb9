#pragma once

// What the soak test knows it asked for, and what must hold once both
// clients and the service have settled: every creation on the service
// exactly once unless it was deleted (itself or a record above it) or set
// aside; every change applied, superseded or set aside in its client's
// store with its reason; and what the service holds the last of a line of
// changes each made on top of the one before, so that no change that was
// applied vanished under another made without seeing it.

#include "soak_records.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

namespace brivane::soak {

struct Issued {
    ChangeOperation operation = ChangeOperation::Create;
    RecordKind kind = RecordKind::Client;
    QString tag;
    QString stamp;     // the text's stamp the change writes (none for a deletion)
    QString baseStamp; // an update: the stamp the record showed when it was made
    bool meantToBeRefused = false;
    QString parentTag; // the record above it that the change names (none for a client)
};

// A change as a client's store lists it (set aside; after settling none waits).
struct Listed {
    QString state;
    QString reason;
    std::optional<QJsonObject> serviceVersion;
};

class Oracle
{
public:
    // One client's change as its store took it (`order` is the store's).
    void issued(int client, qint64 order, const Issued &change)
    {
        m_issued[client].insert(order, change);
        if (change.operation == ChangeOperation::Create)
            m_creations.insert(change.tag, {client, order});
        if (change.operation == ChangeOperation::Update)
            m_updates.insert(change.stamp, {client, order});
        if (change.operation == ChangeOperation::Delete)
            m_deleted.insert(change.tag);
        // A deletion with no place in the queue took back a creation that
        // never went out, with the changes behind it: none of them is
        // refused or applied, nothing of the record reaches the service.
        if (change.operation == ChangeOperation::Delete && order < 0)
            m_withdrawn.insert(change.tag);
    }
    // The record `tag` was attached to `parentTag` (made so, or moved there).
    void attached(const QString &tag, const QString &parentTag) { m_parents[tag].insert(parentTag); }

    // The problems found, given the lists of the service and the changes each
    // client's store lists (by order) once everything has settled.
    QStringList check(const QMap<RecordKind, QList<QJsonObject>> &service, const QList<QMap<qint64, Listed>> &listed)
    {
        QStringList problems;
        m_listed = listed;
        QHash<QString, QString> onService; // tag -> stamp
        for (RecordKind kind : kKinds) {
            for (const QJsonObject &record : service.value(kind)) {
                const QString text = textOf(kind, record);
                const QString tag = tagOf(text);
                if (onService.contains(tag))
                    problems << QStringLiteral("%1 is on the service twice").arg(tag);
                onService.insert(tag, stampOf(text));
                if (!m_creations.contains(tag))
                    problems << QStringLiteral("the service holds %1, which nobody made").arg(text);
            }
        }
        for (int client = 0; client < m_issued.size(); ++client) {
            for (auto it = m_issued[client].cbegin(); it != m_issued[client].cend(); ++it) {
                const Issued &change = it.value();
                const std::optional<Listed> aside = listedAt(client, it.key());
                if (aside && aside->state == QLatin1String("waiting"))
                    problems << QStringLiteral("%1 still waits").arg(describe(change));
                if (aside && aside->reason.isEmpty())
                    problems << QStringLiteral("%1 was set aside without a reason").arg(describe(change));
                if (change.meantToBeRefused && !m_withdrawn.contains(change.tag)
                    && (!aside || aside->state != QLatin1String("refused")))
                    problems << QStringLiteral("%1 should have been refused").arg(describe(change));
                // Otherwise the service refuses only a change that names a
                // record it does not have: above it, or the record itself
                // whose creation never went through.
                if (!change.meantToBeRefused && aside && aside->state == QLatin1String("refused")
                    && !(change.parentTag.size() && !onService.contains(change.parentTag))
                    && !(change.operation != ChangeOperation::Create && creationSetAside(change.tag))
                    && !madeOnARefusedChange(change))
                    problems << QStringLiteral("%1 was refused for no reason of its own: %2").arg(describe(change), aside->reason);
                const bool present = onService.contains(change.tag);
                if (change.operation == ChangeOperation::Create) {
                    if (present && aside)
                        problems << QStringLiteral("%1 is on the service but set aside").arg(describe(change));
                    if (!present && !aside && !deletedWithAncestors(change.tag))
                        problems << QStringLiteral("%1 was lost").arg(describe(change));
                } else if (change.operation == ChangeOperation::Delete) {
                    if (present && !aside)
                        problems << QStringLiteral("%1 was applied but the record is there").arg(describe(change));
                } else if (present && aside && aside->state == QLatin1String("conflict") && !aside->serviceVersion) {
                    problems << QStringLiteral("%1: a conflict shown without the service's version").arg(describe(change));
                }
            }
        }
        for (auto it = onService.cbegin(); it != onService.cend(); ++it)
            problems << lineOfChanges(it.key(), it.value());
        return problems;
    }

    // Of the conflicts the last check saw, those whose service version is
    // the change's own: its answer was lost after the service applied it.
    [[nodiscard]] int ownConflicts() const
    {
        int own = 0;
        for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
            const std::optional<Listed> aside = listedAt(it.value().first, it.value().second);
            own += aside && aside->state == QLatin1String("conflict") && wroteTheService(it.key());
        }
        return own;
    }

private:
    std::optional<Listed> listedAt(int client, qint64 order) const
    {
        const QMap<qint64, Listed> &of = m_listed[client];
        const auto found = of.constFind(order);
        if (found == of.cend())
            return std::nullopt;
        return *found;
    }

    // An edit made on top of an edit of the record that the service then
    // refused carries the refused values too (a move under a project that
    // was gone), and is refused for the same reason.
    bool madeOnARefusedChange(const Issued &change) const
    {
        if (change.operation != ChangeOperation::Update || !m_updates.contains(change.baseStamp))
            return false;
        const auto [client, order] = m_updates.value(change.baseStamp);
        const std::optional<Listed> base = listedAt(client, order);
        return base && base->state == QLatin1String("refused");
    }

    bool creationSetAside(const QString &tag) const
    {
        const auto [client, order] = m_creations.value(tag, {-1, 0});
        return client >= 0 && listedAt(client, order).has_value();
    }

    // Applied: acknowledged (gone from its store). A change whose answer was
    // lost after the service committed it comes back as a conflict showing
    // the service's version, which is its own.
    bool wroteTheService(const QString &stamp) const
    {
        const auto [client, order] = m_updates.value(stamp);
        const std::optional<Listed> aside = listedAt(client, order);
        if (!aside)
            return true;
        return aside->state == QLatin1String("conflict") && aside->serviceVersion
            && stampOf(textOf(m_issued[client][order].kind, *aside->serviceVersion)) == stamp;
    }

    // The service shows `stamp` on `tag`: follow what each change was made
    // on back to the creation. Every update applied to the record must be on
    // that line: one applied and then written over by a change made without
    // it is an update lost.
    QStringList lineOfChanges(const QString &tag, const QString &stamp) const
    {
        QStringList problems;
        QSet<QString> line;
        for (QString at = stamp; at != QLatin1String("0");) {
            if (!m_updates.contains(at) || line.contains(at)) {
                problems << QStringLiteral("%1 shows %2, which no change of it wrote").arg(tag, at);
                break;
            }
            line.insert(at);
            const auto [client, order] = m_updates.value(at);
            const Issued &update = m_issued[client][order];
            if (update.tag != tag) {
                problems << QStringLiteral("%1 shows %2, a change of %3").arg(tag, at, update.tag);
                break;
            }
            if (at == stamp && !wroteTheService(at))
                problems << QStringLiteral("%1 shows %2, which was set aside").arg(tag, at);
            at = update.baseStamp;
        }
        for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
            const auto [client, order] = it.value();
            if (m_issued[client][order].tag == tag && !line.contains(it.key()) && wroteTheService(it.key()))
                problems << QStringLiteral("%1: the applied update %2 was written over unseen").arg(tag, it.key());
        }
        return problems;
    }

    bool deletedWithAncestors(const QString &tag) const
    {
        QSet<QString> seen;
        QStringList next{tag};
        while (!next.isEmpty()) {
            const QString at = next.takeLast();
            if (seen.contains(at))
                continue;
            seen.insert(at);
            if (m_deleted.contains(at))
                return true;
            next << m_parents.value(at).values();
        }
        return false;
    }

    static QString describe(const Issued &change)
    {
        static const char *const names[] = {"the creation", "the update", "the deletion"};
        return QStringLiteral("%1 of %2 %3 (%4)")
            .arg(QLatin1String(names[int(change.operation)]), recordKindName(change.kind), change.tag, change.stamp);
    }

    QList<QMap<qint64, Issued>> m_issued{{}, {}};
    QHash<QString, std::pair<int, qint64>> m_creations; // tag -> (client, order)
    QHash<QString, std::pair<int, qint64>> m_updates;   // stamp -> (client, order)
    QSet<QString> m_deleted;                            // tags a deletion was asked for
    QSet<QString> m_withdrawn;                          // tags whose unsent creation a deletion took back
    QHash<QString, QSet<QString>> m_parents;            // tag -> every record it was under
    QList<QMap<qint64, Listed>> m_listed; // what the stores listed at the check
};

} // namespace brivane::soak
