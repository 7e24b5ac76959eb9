/*
 * Carries a revision from the store to the service and back in a loop: a page asked for with it is
 * applied to the store, and the revision that page ends on is the next one to ask from. A 410
 * turns the same loop into a reading from 0, which also collects the ids the service still lists
 * so that the last step can drop the others. Failures of the store and of the service both leave
 * as an ApiError.
 */
#include "local_store/changes_feed.h"

#include "helpers/logging.h"

namespace brivane {

namespace {
constexpr int kGone = 410;

ApiError storeFailure(const StoreError &error)
{
    qCWarning(lcData).noquote() << "The local store could not take the changes:" << error.message;
    return ApiError{ApiErrorKind::Malformed, 0, error.message};
}
} // namespace

ChangesFeed::ChangesFeed(LocalStore &store, Api &api)
    : m_store(store)
    , m_api(api)
{
}

QCoro::Task<ApiResult<ChangesFeed::Outcome>> ChangesFeed::pull(int pageSize)
{
    const StoreResult<qint64> stored = m_store.feedRevision();
    if (!stored.ok())
        co_return storeFailure(stored.error());
    Outcome outcome;
    qint64 since = stored.value();
    // While reading everything again, what was listed: the rest is gone.
    QSet<std::pair<RecordKind, qint64>> listed;
    for (;;) {
        QCoro::Task<ApiResult<ChangesPage>> asking = m_api.getChanges(since, pageSize);
        const ApiResult<ChangesPage> page = co_await std::move(asking);
        if (!page.ok()) {
            // One restart per pull: a second 410, even when asking from 0, goes back to the caller
            // instead of looping.
            if (page.error().kind == ApiErrorKind::Refused && page.error().status == kGone && !outcome.resynced) {
                qCInfo(lcData) << "The changes feed cannot catch up from revision" << since << "- reading it whole";
                outcome.resynced = true;
                since = 0;
                continue;
            }
            co_return page.error();
        }
        ++outcome.pages;
        outcome.entries += int(page.value().changes.size());
        for (const ChangeEntry &entry : page.value().changes) {
            if (const std::optional<RecordKind> kind = recordKindFromName(entry.kind))
                outcome.touched.emplace_back(*kind, entry.id);
        }
        if (outcome.resynced) {
            for (const ChangeEntry &entry : page.value().changes) {
                const std::optional<RecordKind> kind = recordKindFromName(entry.kind);
                if (kind && !entry.deleted)
                    listed.insert({*kind, entry.id});
            }
        }
        // A resync keeps the old revision until its last page has come: cut
        // short, it starts over rather than leave removed records behind.
        std::optional<qint64> revision;
        if (!outcome.resynced)
            revision = page.value().revision;
        const StoreResult<Done> applied = m_store.applyFeed(page.value().changes, revision);
        if (!applied.ok())
            co_return storeFailure(applied.error());
        // With 40 stored and a first page ending on 90 with more to come, the next page is asked
        // from 90.
        since = page.value().revision;
        if (!page.value().more)
            break;
    }
    if (outcome.resynced) {
        // The revision held back during the resync is written together with the removals, so the
        // store does not claim to be current while removed records are still in it.
        const StoreResult<Done> finished = m_store.finishResync(listed, since);
        if (!finished.ok())
            co_return storeFailure(finished.error());
    }
    outcome.revision = since;
    co_return outcome;
}

} // namespace brivane
