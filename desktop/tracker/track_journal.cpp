/*
 * Stores each account's open track as one compact JSON object and turns it back into a
 * TrackSnapshot. An empty directory switches off writing, reading and removal alike. write()
 * reports success only after the commit, while read() checks format, account and project before it
 * hands a snapshot out.
 */
#include "tracker/track_journal.h"

#include "platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcJournal, "brivane.journal")

namespace brivane {

namespace {
// read() refuses any other number, so raising it makes journals already on disk be ignored.
constexpr int kFormat = 1;

// Converted to UTC, so the text means the same moment if the time zone changes between runs. An
// invalid time becomes empty text, which timeOf() reads back as invalid.
QString isoOf(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}
} // namespace

namespace {
QString defaultDirectory()
{
    // The platform's data folder (XDG_DATA_HOME/Brivane/Brivane on Linux).
    // Without one there is no journal rather than one in a guessed place.
    const QString data = PlatformServices::instance().pathProvider().applicationDataDirectory();
    return data.isEmpty() ? QString() : data + QStringLiteral("/tracks");
}
} // namespace

TrackJournal::TrackJournal()
    : TrackJournal(defaultDirectory())
{
}

TrackJournal::TrackJournal(QString directory)
    : m_directory(std::move(directory))
{
}

// The account id is part of the name, so accounts never overwrite each other: id 42 gives
// track-42.json.
QString TrackJournal::fileFor(qint64 userId) const
{
    return m_directory + QStringLiteral("/track-%1.json").arg(userId);
}

bool TrackJournal::write(const TrackSnapshot &s)
{
    if (!enabled())
        return false;
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcJournal) << "cannot make the journal folder" << m_directory;
        return false;
    }
    QJsonObject o{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("user_id"), s.userId},
        {QStringLiteral("project_id"), s.projectId},
        {QStringLiteral("note"), s.note},
        {QStringLiteral("counted_seconds"), s.countedSeconds},
        {QStringLiteral("started_at"), isoOf(s.startedAt)},
        {QStringLiteral("stored_seconds"), s.storedSeconds},
        {QStringLiteral("written_at"), isoOf(s.writtenAt)},
    };
    // Optional values are left out when unset, because read() takes the presence of the key as the
    // sign that there is a value.
    if (s.pausedAt)
        o.insert(QStringLiteral("paused_at"), isoOf(*s.pausedAt));
    if (s.logId)
        o.insert(QStringLiteral("log_id"), *s.logId);

    // The previous snapshot stays untouched until commit(); leaving early discards only the
    // temporary file.
    QSaveFile file(fileFor(s.userId));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcJournal) << "cannot write the journal:" << file.errorString();
        return false;
    }
    // The track's note is the user's own text: the file is theirs alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // commit() flushes, syncs and renames over the previous snapshot.
    if (!file.commit()) {
        qCWarning(lcJournal) << "cannot commit the journal:" << file.errorString();
        return false;
    }
    // Failed attempts return earlier, so only committed snapshots are counted.
    ++m_writes;
    return true;
}

std::optional<TrackSnapshot> TrackJournal::read(qint64 userId) const
{
    if (!enabled())
        return std::nullopt;
    QFile file(fileFor(userId));
    // No file is the ordinary case of no interrupted track, so it is not logged.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // After a parse error the document is empty and so is this object. A missing format reads as
    // 0, which differs from kFormat and is refused too.
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || o.value(QStringLiteral("format")).toInt() != kFormat) {
        qCWarning(lcJournal) << "the journal of an interrupted track cannot be read; it is ignored";
        return std::nullopt;
    }
    TrackSnapshot s;
    // toInteger() keeps 64-bit ids whole; toInt() would fall back to 0 for an id beyond the int
    // range.
    s.userId = o.value(QStringLiteral("user_id")).toInteger();
    // A file copied from another account's name is not this account's track.
    if (s.userId != userId)
        return std::nullopt;
    s.projectId = o.value(QStringLiteral("project_id")).toInteger();
    s.note = o.value(QStringLiteral("note")).toString();
    // A negative count is raised to 0, so a stored -3 restores as no counted time.
    s.countedSeconds = std::max<qint64>(0, o.value(QStringLiteral("counted_seconds")).toInteger());
    s.startedAt = timeOf(o.value(QStringLiteral("started_at")));
    if (o.contains(QStringLiteral("paused_at")))
        s.pausedAt = timeOf(o.value(QStringLiteral("paused_at")));
    if (o.contains(QStringLiteral("log_id")))
        s.logId = o.value(QStringLiteral("log_id")).toInteger();
    s.storedSeconds = o.value(QStringLiteral("stored_seconds")).toInteger();
    s.writtenAt = timeOf(o.value(QStringLiteral("written_at")));
    // A missing or non-numeric project id reads as 0 and ends here, since a track cannot go on
    // without its project.
    if (s.projectId <= 0)
        return std::nullopt;
    return s;
}

// An absent file does no harm: QFile::remove() then just returns false, and the result is not
// used.
void TrackJournal::remove(qint64 userId)
{
    if (!enabled())
        return;
    QFile::remove(fileFor(userId));
}

} // namespace brivane
