#pragma once

#include "app_export.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace brivane {

// What the program knows of the open track, kept on disk so that a crash or
// a killed process costs at most a few seconds of counted work. Only what
// the track needs to go on: no token, no e-mail, nothing of the session.
struct TrackSnapshot {
    qint64 userId = 0;
    qint64 projectId = 0;
    QString note;
    // Whole seconds counted when the snapshot was taken.
    qint64 countedSeconds = 0;
    // When the track began and, while it was paused, since when.
    QDateTime startedAt;
    std::optional<QDateTime> pausedAt;
    // The service's id of the track's work log once it was stored, and the
    // seconds that log holds: a restored track updates it instead of
    // storing a second log.
    std::optional<qint64> logId;
    qint64 storedSeconds = 0;
    // When the snapshot was written.
    QDateTime writtenAt;

    [[nodiscard]] bool running() const { return !pausedAt.has_value(); }
    friend bool operator==(const TrackSnapshot &, const TrackSnapshot &) = default;
};

// The journal files: one per account under `directory` (the user's data
// folder in the product), written whole and atomically (a temporary file,
// flushed, then renamed over the old one), so a reader finds either the
// previous snapshot or the new one, never a torn file.
class BRIVANE_APP_EXPORT TrackJournal
{
public:
    // The default: "<the platform's data folder>/tracks".
    TrackJournal();
    explicit TrackJournal(QString directory);

    [[nodiscard]] QString directory() const { return m_directory; }
    // False without a folder: nothing is written or read.
    [[nodiscard]] bool enabled() const { return !m_directory.isEmpty(); }
    [[nodiscard]] QString fileFor(qint64 userId) const;

    bool write(const TrackSnapshot &snapshot);
    // The account's interrupted track, if its journal is there and readable.
    [[nodiscard]] std::optional<TrackSnapshot> read(qint64 userId) const;
    void remove(qint64 userId);

    // How many snapshots this journal has written (for the wake-up figures).
    [[nodiscard]] int writes() const { return m_writes; }

private:
    QString m_directory;
    int m_writes = 0;
};

} // namespace brivane
