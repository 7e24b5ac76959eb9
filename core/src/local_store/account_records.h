#pragma once

#include "local_store/changes_feed.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

namespace brivane {

// The local store of the account that is signed in, as the lists use it:
// opened when an account's session begins (in the data folder, one file per
// account and service), closed when it ends. The lists fill from it at once
// and then ask catchUp(), which brings it up to date through the changes
// feed; concurrent asks share one pull, and every pull's changes are told
// to all lists (changesArrived), whichever of them asked.
class AccountRecords : public QObject
{
    Q_OBJECT
public:
    explicit AccountRecords(QObject *parent = nullptr);
    ~AccountRecords() override;

    // Opens the store of this account on this service (closing any other);
    // false when there is no data folder or the file cannot be opened, in
    // which case the lists read from the service as before.
    bool openFor(const QUrl &service, qint64 userId);
    void close();

    // Null while no store is open. Shared so that a pull under way keeps
    // the store it writes to alive past a sign-out.
    [[nodiscard]] std::shared_ptr<LocalStore> store() const { return m_store; }
    [[nodiscard]] qint64 userId() const { return m_userId; }
    [[nodiscard]] QUrl service() const { return m_service; }
    // Where the stores live: the program's data folder (empty: none).
    [[nodiscard]] static QString folder();

    // One pull of the changes feed into the open store.
    QCoro::Task<ApiResult<ChangesFeed::Outcome>> catchUp();

    // A write the service acknowledged, kept so that the next start shows
    // it; the next pull brings its revision.
    void keep(RecordKind kind, qint64 id, const QJsonObject &record);
    void forget(RecordKind kind, qint64 id);

    // Closes and deletes the file of the account that was open.
    StoreResult<Done> removeStore();

Q_SIGNALS:
    // A pull brought these changes into the store (a resync: reread all).
    void changesArrived(const brivane::ChangesFeed::Outcome &outcome);

private:
    std::shared_ptr<LocalStore> m_store;
    QUrl m_service;
    qint64 m_userId = 0;
    // The pull under way and who waits for it.
    bool m_pulling = false;
    quint64 m_pulls = 0;
    std::optional<ApiResult<ChangesFeed::Outcome>> m_lastPull;
Q_SIGNALS:
    void pullFinished(quint64 pull);
};

} // namespace brivane
