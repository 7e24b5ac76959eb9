#pragma once

// The signed-in account's store made to hold what an outage leaves: a
// client changed here while another device changed it too (a conflict with
// both versions) and a transaction the service refused. Written into the
// real store file the session opened, then told to the status as the
// queue tells it, so the indicator and the list read them as they would
// after a replay.

#include "data_controllers/core_auth_controller.h"
#include "local_store/account_records.h"
#include "local_store/local_store.h"
#include "local_store/sync_status.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brivane::testing::sync {

inline AccountRecords *records()
{
    auto *session = Get::find<CoreAuthController>();
    return session ? session->accountRecords() : nullptr;
}

inline std::shared_ptr<LocalStore> store()
{
    AccountRecords *held = records();
    return held ? held->store() : nullptr;
}

inline QJsonObject fieldsBody(const QString &name, const QList<std::pair<QString, QJsonValue>> &fields)
{
    QJsonArray pairs;
    for (const auto &[key, value] : fields)
        pairs.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("fields"), pairs}};
}

// Changes still waiting: `count` new clients.
inline bool queueWaitingClients(int count)
{
    auto held = store();
    if (!held)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!held->queueCreate(RecordKind::Client, fieldsBody(QStringLiteral("Waiting %1").arg(i + 1), {})).ok())
            return false;
    }
    records()->refreshStatus();
    return true;
}

// The conflict and the refusal described above.
inline bool setAsideSamples()
{
    auto held = store();
    if (!held)
        return false;
    const QJsonObject seen{{"id", 41}, {"name", "Grace Hopper"}, {"email", "grace@navy.mil"}, {"phone", "555 0101"}};
    if (!held->applyFeed({ChangeEntry{QStringLiteral("client"), 41, 3, false, seen}}, std::nullopt).ok())
        return false;
    auto update = held->queueUpdate(RecordKind::Client, 41,
                                    fieldsBody(QStringLiteral("Grace Hopper"), {{"email", "grace@example.org"},
                                                                                {"phone", "555 0101"}}));
    if (!update.ok())
        return false;
    const QJsonObject theirs{{"id", 41}, {"name", "Grace B. Hopper"}, {"email", "grace@example.org"}, {"phone", "555 0199"}};
    if (!held->setAside(update.value(), ChangeState::Conflict, QString(), StoredRecord{RecordKind::Client, 41, 4, theirs})
             .ok())
        return false;
    QJsonObject laptop{{"price", -1500.5}, {"currency_id", 1}, {"status", "Paid"}, {"date", "2024-5-10"}};
    laptop.insert(QStringLiteral("fields"), QJsonArray{QJsonObject{{"key", "name"}, {"value", "Laptop"}}});
    auto created = held->queueCreate(RecordKind::Transaction, laptop);
    if (!created.ok())
        return false;
    if (!held->setAside(created.value(), ChangeState::Refused, QStringLiteral("The project does not exist."),
                        std::nullopt)
             .ok())
        return false;
    records()->refreshStatus(true);
    return true;
}

} // namespace brivane::testing::sync
