#pragma once

#include "local_store/local_store.h"
#include "services/api.h"

#include <QCoroTask>

namespace brivane {

// Brings the store up to date with the service by asking only what changed
// since the revision it holds, page by page; each page is applied in one
// step, so a pull cut short continues where it stopped. When the service
// cannot catch up from that revision (410), the whole feed is read once
// from 0 and what it no longer lists is removed. Replay the change queue
// first: a creation the service committed but never answered shows up in
// the feed under its real id while the store still holds it by its local one.
class ChangesFeed
{
public:
    static constexpr int kPageSize = 500;

    struct Outcome {
        qint64 revision = 0; // the store's feed revision afterwards
        int entries = 0;     // entries read
        int pages = 0;
        bool resynced = false;
        // The records the pull created, changed or removed here, in feed
        // order (after a resync, reread everything instead).
        std::vector<std::pair<RecordKind, qint64>> touched;
    };

    ChangesFeed(LocalStore &store, Api &api);

    QCoro::Task<ApiResult<Outcome>> pull(int pageSize = kPageSize);

private:
    LocalStore &m_store;
    Api &m_api;
};

} // namespace brivane
