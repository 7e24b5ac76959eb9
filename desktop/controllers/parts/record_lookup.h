#pragma once

#include "app_export.h"
#include "controllers/parts/record_status.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace brivane {

class RecordListModelBase;

// Finding the record a detail or edit screen was opened for, and what the
// screen shows meanwhile (see RecordStatus). The client and the project
// pages look their records up the same way: a listed record is taken at
// once; one that is not listed (a stale link, deleted elsewhere) makes the
// list be read once more, and still without it the record is missing
// instead of being waited for forever.
class BRIVANE_APP_EXPORT RecordLookup : public QObject
{
    Q_OBJECT

public:
    // What the look-up asks of the record list it works on.
    struct Source {
        std::function<bool(qint64 id)> listed;
        // Reads the list again (not in example mode: the samples are all).
        std::function<QCoro::Task<void>()> reload;
        std::function<bool()> exampleMode;
        // Whether the listed record is the full one, and the fetch of it
        // (which replaces the listed entry).
        std::function<bool(qint64 id)> detailLoaded;
        std::function<QCoro::Task<void>(qint64 id)> fetchDetail;
    };

    RecordLookup(Source source, RecordListModelBase *list, QObject *parent = nullptr);

    [[nodiscard]] RecordStatus::Value status() const;
    [[nodiscard]] std::optional<qint64> requested() const { return m_requested; }

    // Completes true once `id` is listed (after one more read of the list
    // when needed) with its full record fetched; false when it is not, or
    // when another id was asked for meanwhile (the newer look-up decides
    // what the screen shows).
    QCoro::Task<bool> find(qint64 id);
    // The look-up of `id` has ended with the record shown.
    void finish(qint64 id);
    // The record the page shows now, whose id decides Ready.
    void setShown(std::optional<qint64> id);
    // A save in flight shows the screen as loading (the client forms).
    void setBusy(bool busy);
    // Nothing asked for and nothing shown (a new session).
    void forget();

Q_SIGNALS:
    void statusChanged();

private:
    void request(qint64 id);
    void announce();

    Source m_source;
    std::optional<qint64> m_requested;
    std::optional<qint64> m_shown;
    // Whether the look-up of m_requested has ended (found, or read again
    // without it).
    bool m_done = false;
    bool m_busy = false;
    RecordStatus::Value m_last = RecordStatus::Loading;
};

} // namespace brivane
