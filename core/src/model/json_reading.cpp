/*
 * Reads typed fields out of one JSON object and turns wire text into dates and numbers. The field
 * methods ask m_object.flat() which form the object has: a node of a flat document, looked up with
 * flatMember(), or a QJsonObject; both roads apply the same rules and end in the same errors. A
 * value of the wrong shape goes to stop(), which throws RecordReadStop and so ends the reading of
 * that record. Date text passes through parseIsoDateTime(), where a time with a zone is computed
 * as UTC and one without a zone comes from a cache kept per thread. That cache checks for a
 * changed time zone before each lookup.
 */
#include "model/json_reading.h"
#include "helpers/logging.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace brivane {

namespace {
bool isJsonInteger(const QJsonValue &value)
{
    // A whole JSON number within the 64-bit range; 5.5, "5" and true are not.
    // (Qt does not keep 5 and 5.0 apart once parsed; both count as whole.)
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The limit lies just below 2^63 (about 9.223e18), so a number that passes can be converted to
    // qint64 without overflow. The cost is that the last whole numbers before 2^63, such as
    // 9210000000000000000, are refused although they would fit. isFlatInteger has to keep the same
    // limit, or the two roads would disagree about a record.
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18;
}

// Reads exactly `count` ASCII digits at `pos`; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    // The bounds are checked here so that callers may ask for positions past the end:
    // digitsAt(text, 8, 2) on a five-character text gives -1 and reads nothing.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        // A plain range test, because QChar::isDigit would also take the digits of other scripts.
        // A sign or a space fails too, so the result is -1 or a value of zero or more.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Building a local QDateTime asks the C library for the zone's offset, and
// the C library stats the zone file on every such call: several times the
// cost of reading the rest of a record. A list's dates repeat (days, often
// midnight), so each distinct local date-time is built once and copied
// (a QDateTime in local time is a plain value, without a heap block).
//
// What a local date-time turns into depends on the zone (a time inside a
// skipped daylight-saving hour is invalid in one zone and valid in another),
// so the cache is dropped as soon as the zone may have changed: when TZ is
// set, changed or removed, when /etc/localtime is replaced (looked at no more
// than once a second), or when the application says so.
class LocalDateTimeCache
{
public:
    QDateTime get(const QDate &date, const QTime &time)
    {
        // This must come before the lookup, or a value built under the former zone could be
        // returned.
        refreshIfZoneChanged();
        // The time of day is always below 86400000 ms, so each date and time pair has its own key.
        // 2024-01-01 00:00 is Julian day 2460311 and gives 212570870400000; one millisecond before
        // the next midnight gives 86399999 more, still short of the next day's first key.
        const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
        if (auto it = m_built.constFind(key); it != m_built.constEnd())
            return *it;
        // Bounds the memory: at 65536 entries the whole cache is dropped and filled afresh.
        // Nothing is lost but time, since each entry can be built again from its date and time.
        if (m_built.size() >= kMaxEntries)
            m_built.clear();
        return *m_built.insert(key, QDateTime(date, time, Qt::LocalTime));
    }

    void forget() { m_built.clear(); }

private:
    static constexpr qsizetype kMaxEntries = 1 << 16;

    void refreshIfZoneChanged()
    {
        const char *tz = std::getenv("TZ");
        const bool tzSet = tz != nullptr;
        // The flag is compared as well as the text because an unset TZ and an empty one are
        // different settings. strcmp runs only when tz is not null.
        if (tzSet != m_tzSet || (tzSet && std::strcmp(tz, m_tz.constData()) != 0)) {
            m_tzSet = tzSet;
            m_tz = tzSet ? QByteArray(tz) : QByteArray();
            m_built.clear();
        }
        const auto now = std::chrono::steady_clock::now();
        // m_fileChecked forces the first check, whatever the clock reads then. After that a
        // changed zone file can go unnoticed for up to a second, while TZ is compared on every
        // call. The steady clock keeps a change of the system time from stretching or shortening
        // the interval.
        if (now - m_lastFileCheck < std::chrono::seconds(1) && m_fileChecked)
            return;
        m_lastFileCheck = now;
        // Zeroed so that a failed stat gives a stamp with defined values; two failures in a row
        // then compare equal and do not empty the cache.
        struct stat info {};
        const bool found = ::stat("/etc/localtime", &info) == 0;
        // The inode changes when another file is moved into place, and the modification time or
        // size when the file is rewritten where it is.
        const auto stamp = std::make_tuple(found, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                                           info.st_size);
        if (m_fileChecked && stamp != m_fileStamp)
            m_built.clear();
        m_fileStamp = stamp;
        m_fileChecked = true;
        // lstat too: switching zones usually re-points the symbolic link.
        struct stat link {};
        const bool linkFound = ::lstat("/etc/localtime", &link) == 0;
        const auto linkStamp = std::make_tuple(linkFound, link.st_ino, link.st_mtim.tv_sec, link.st_mtim.tv_nsec);
        // Needs no m_fileChecked guard: on the first call the stamp may differ from its default,
        // but the cache is still empty then, so clearing it costs nothing.
        if (linkStamp != m_linkStamp) {
            m_built.clear();
            m_linkStamp = linkStamp;
        }
    }

    QHash<qint64, QDateTime> m_built;
    bool m_tzSet = false;
    QByteArray m_tz;
    bool m_fileChecked = false;
    std::chrono::steady_clock::time_point m_lastFileCheck;
    std::tuple<bool, ino_t, time_t, long, off_t> m_fileStamp;
    std::tuple<bool, ino_t, time_t, long> m_linkStamp;
};

LocalDateTimeCache &localDateTimes()
{
    // Records are read on the UI thread; a reader elsewhere gets its own.
    thread_local LocalDateTimeCache cache;
    return cache;
}
} // namespace

void localZoneChanged()
{
    // Reaches only the cache of the calling thread. A thread that has its own cache goes on
    // relying on the checks in refreshIfZoneChanged.
    localDateTimes().forget();
}

namespace {
using Kind = FlatJsonNode::Kind;


// The same rule as isJsonInteger, for a node of a flat document.
bool isFlatInteger(const FlatJsonNode &node)
{
    // A 64-bit integer node always holds a whole number; only the range is tested, to match what
    // isJsonInteger refuses.
    if (node.kind == Kind::Integer)
        return std::fabs(double(node.integer)) < 9.2e18;
    if (node.kind == Kind::Double)
        return std::trunc(node.number) == node.number && std::fabs(node.number) < 9.2e18;
    return false;
}

qint64 flatInteger(const FlatJsonNode &node)
{
    // Call only after isFlatInteger has accepted the node: it is what keeps the cast of a double
    // in range and free of a lost fraction, so 5.0 becomes 5.
    return node.kind == Kind::Integer ? node.integer : qint64(node.number);
}

QJsonValue toJsonValue(const FlatJsonDocument &document, quint32 index)
{
    const FlatJsonNode &node = document.node(index);
    switch (node.kind) {
    case Kind::Null: return QJsonValue(QJsonValue::Null);
    case Kind::False: return QJsonValue(false);
    case Kind::True: return QJsonValue(true);
    case Kind::Integer: return QJsonValue(node.integer);
    case Kind::Double: return QJsonValue(node.number);
    case Kind::String: return QJsonValue(document.text(index));
    case Kind::Array:
    case Kind::Object: {
        // A container's bytes run from its opening to its closing bracket, so they form a complete
        // JSON text that can be decoded alone. fromRawData wraps them without a copy, which is why
        // the source bytes must still be there at this point.
        const QByteArrayView bytes = document.bytesOf(index);
        const QJsonDocument decoded = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()));
        return node.kind == Kind::Array ? QJsonValue(decoded.array()) : QJsonValue(decoded.object());
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}
} // namespace

QJsonObject JsonObjectRef::toObject() const
{
    if (!m_flat)
        return m_object;
    return toJsonValue(*m_flat, m_node).toObject();
}

void JsonFieldReader::stop(const char *key, const char *expected) const
{
    QString got;
    if (const FlatJsonDocument *flat = m_object.flat()) {
        // Index 0 means the member is absent, so it must not be used to fetch a node. A missing
        // key is reported as "null", the same as on the other road.
        const quint32 index = flatMember(key);
        const FlatJsonNode *node = index ? &flat->node(index) : nullptr;
        if (!node || node->kind == Kind::Null)
            got = QStringLiteral("null");
        else if (node->kind == Kind::True || node->kind == Kind::False)
            got = QStringLiteral("bool");
        else if (node->kind == Kind::Integer || node->kind == Kind::Double)
            got = isFlatInteger(*node) ? QStringLiteral("int") : QStringLiteral("double");
        else if (node->kind == Kind::String)
            got = QStringLiteral("String");
        else if (node->kind == Kind::Array)
            got = QStringLiteral("List");
        else
            got = QStringLiteral("Map");
    } else {
        const QJsonValue value = m_object.object().value(QLatin1String(key));
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            got = QStringLiteral("null");
            break;
        case QJsonValue::Bool:
            got = QStringLiteral("bool");
            break;
        case QJsonValue::Double:
            // QJsonValue has one type for all numbers, so the whole-number test decides the name:
            // 5.0 is reported as "int" and 5.5 as "double".
            got = isJsonInteger(value) ? QStringLiteral("int") : QStringLiteral("double");
            break;
        case QJsonValue::String:
            got = QStringLiteral("String");
            break;
        case QJsonValue::Array:
            got = QStringLiteral("List");
            break;
        case QJsonValue::Object:
            got = QStringLiteral("Map");
            break;
        }
    }
    // All four texts go into one arg() call, which fills the places in a single pass; a percent
    // sign in a key or type name is therefore not taken for a place marker.
    throw RecordReadStop(QStringLiteral("type '%1' is not a subtype of type '%2' in %3 key \"%4\"")
                             .arg(got, QLatin1String(expected), QLatin1String(m_record), QLatin1String(key))
                             .toStdString());
}

QJsonValue JsonFieldReader::raw(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        // Unlike the typed readers this keeps a missing key (Undefined) apart from an explicit
        // null (Null), and it never throws for the type.
        return index ? toJsonValue(*flat, index) : QJsonValue(QJsonValue::Undefined);
    }
    return m_object.object().value(QLatin1String(key));
}

std::optional<qint64> JsonFieldReader::optInt(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        if (!index || flat->node(index).kind == Kind::Null)
            return std::nullopt;
        // Only a missing or null value counts as "no value"; a wrong type such as "5" or 5.5 still
        // stops the record. stop() does not return, so the conversion below it sees only whole
        // numbers in range.
        if (!isFlatInteger(flat->node(index)))
            stop(key, "int?");
        return flatInteger(flat->node(index));
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!isJsonInteger(value))
        stop(key, "int?");
    return value.toInteger();
}

qint64 JsonFieldReader::requiredInt(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        // The test for index 0 has to come first, since the node may be looked up only for a
        // member that exists. Null fails isFlatInteger and so stops the reading, as a missing key
        // does.
        if (!index || !isFlatInteger(flat->node(index)))
            stop(key, "int");
        return flatInteger(flat->node(index));
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (!isJsonInteger(value))
        stop(key, "int");
    return value.toInteger();
}

std::optional<QString> JsonFieldReader::optText(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        if (!index || flat->node(index).kind == Kind::Null)
            return std::nullopt;
        if (flat->node(index).kind != Kind::String)
            stop(key, "String?");
        return flat->text(index);
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        stop(key, "String?");
    return value.toString();
}

QString JsonFieldReader::requiredText(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        if (!index || flat->node(index).kind != Kind::String)
            stop(key, "String");
        return flat->text(index);
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (!value.isString())
        stop(key, "String");
    return value.toString();
}

bool JsonFieldReader::requiredBool(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        // Absent is mapped to Null, so one comparison covers a missing key, an explicit null and
        // any other type. Numbers are not read as truth values: 1 stops the reading.
        const Kind kind = index ? flat->node(index).kind : Kind::Null;
        if (kind != Kind::True && kind != Kind::False)
            stop(key, "bool");
        return kind == Kind::True;
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (!value.isBool())
        stop(key, "bool");
    return value.toBool();
}

std::optional<JsonObjectRef> JsonFieldReader::optObject(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        if (!index || flat->node(index).kind == Kind::Null)
            return std::nullopt;
        if (flat->node(index).kind != Kind::Object)
            stop(key, "Map<String, dynamic>?");
        // The result points into the same flat document and holds only a node index, so it is
        // usable only while that document lives and has not parsed another value.
        return JsonObjectRef(*flat, index);
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        stop(key, "Map<String, dynamic>?");
    return JsonObjectRef(value.toObject());
}

JsonObjectRef JsonFieldReader::requiredObject(const char *key) const
{
    if (const FlatJsonDocument *flat = m_object.flat()) {
        const quint32 index = flatMember(key);
        if (!index || flat->node(index).kind != Kind::Object)
            stop(key, "Map<String, dynamic>");
        return JsonObjectRef(*flat, index);
    }
    const QJsonValue value = m_object.object().value(QLatin1String(key));
    if (!value.isObject())
        stop(key, "Map<String, dynamic>");
    return JsonObjectRef(value.toObject());
}

void logReadStop(const char *record, const std::exception &error)
{
    qCDebug(lcRecords).noquote() << record << "read stopped:" << error.what();
}

std::optional<QDateTime> parseIsoDateTime(const QString &input)
{
    return parseIsoDateTime(QStringView(input));
}

std::optional<QDateTime> parseIsoDateTime(QStringView input)
{
    // yyyy-MM-dd[(T| )HH[:mm[:ss[(.|,)fraction]]][ ][Z|±HH[[:]mm]]]
    // Hand-written rather than a regular expression: lists parse one date per
    // record, and this is several times faster.
    const QStringView text = input.trimmed();
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // digitsAt has already returned -1 for a text that is too short, and the size is tested before
    // the separators are indexed, so text[4] and text[7] are in range.
    if (year < 0 || month < 0 || day < 0 || text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    // Rejects well-formed digits that name no calendar day, such as 2024-02-30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, millis = 0;
    // When no two digits follow the separator, pos stays at 10 and the rest is refused further
    // down: "2024-03-05T" gives nullopt, not midnight. Once an hour is read, a colon without two
    // digits after it fails at once.
    if (pos < text.size() && (text[pos] == u'T' || text[pos] == u' ') && digitsAt(text, pos + 1, 2) >= 0) {
        hour = digitsAt(text, pos + 1, 2);
        pos += 3;
        if (pos < text.size() && text[pos] == u':') {
            if ((minute = digitsAt(text, pos + 1, 2)) < 0)
                return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == u':') {
                if ((second = digitsAt(text, pos + 1, 2)) < 0)
                    return std::nullopt;
                pos += 3;
                if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
                    ++pos;
                    int digits = 0;
                    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
                        // Digits after the third are counted but dropped, so .1239 gives 123 ms
                        // without rounding. The count is still needed to refuse an empty fraction
                        // or one of more than nine digits.
                        if (digits < 3)
                            millis = millis * 10 + (text[pos].unicode() - u'0');
                        ++digits;
                        ++pos;
                    }
                    if (digits == 0 || digits > 9)
                        return std::nullopt;
                    // Scales short fractions to milliseconds: .5 leaves 5 after one digit, and two
                    // more steps make it 500.
                    for (int i = digits; i < 3; ++i)
                        millis *= 10;
                }
            }
        }
    }
    // Range errors surface here, since the digits were only read so far: hour 24, minute 60 and
    // second 60 all make the time invalid.
    const QTime time(hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    if (pos > 10) {
        while (pos < text.size() && text[pos] == u' ')
            ++pos;
    }
    // No zone was given, so the time is local; a bare date arrives here with all parts zero and
    // means local midnight.
    if (pos == text.size())
        return localDateTimes().get(date, time);
    if (pos == 10) // a zone needs a time of day before it
        return std::nullopt;

    QDateTime utc(date, time, Qt::UTC);
    const QStringView zone = text.mid(pos);
    if (zone == u"Z" || zone == u"z")
        return utc;
    if (zone[0] != u'+' && zone[0] != u'-')
        return std::nullopt;
    const int sign = zone[0] == u'-' ? -1 : 1;
    // The minutes may be left out, or written with or without a colon: +05, +0530 and +05:30 are
    // told apart by their length of 3, 5 and 6. A lone sign gives -1 here and is refused.
    const int offsetHours = digitsAt(zone, 1, 2);
    int offsetMinutes = 0;
    if (offsetHours < 0 || offsetHours > 23)
        return std::nullopt;
    if (zone.size() == 3) {
        offsetMinutes = 0;
    } else if (zone.size() == 5) {
        offsetMinutes = digitsAt(zone, 3, 2);
    } else if (zone.size() == 6 && zone[3] == u':') {
        offsetMinutes = digitsAt(zone, 4, 2);
    } else {
        return std::nullopt;
    }
    if (offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    // The sign is turned round because the text gives local time ahead of UTC: 12:00+05:30
    // subtracts 19800 seconds and gives 06:30 UTC. addSecs carries over midnight into the
    // neighbouring day.
    return utc.addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
}

std::optional<double> parseDoubleLenient(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseDoubleStrict(const QString &text, const char *key)
{
    if (auto value = parseDoubleLenient(text))
        return *value;
    throw RecordReadStop(QStringLiteral("FormatException: Invalid double \"%1\" in key \"%2\"")
                             .arg(text, QLatin1String(key))
                             .toStdString());
}

QString toIso8601WithMillis(const QDateTime &dateTime)
{
    const bool utc = isUtc(dateTime);
    QString text = dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Only UTC gets a suffix. Any other time is written as its own clock reading without an
    // offset, which parseIsoDateTime would read back as local time.
    if (utc)
        text += QLatin1Char('Z');
    return text;
}

QString toUnpaddedDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString toUnpaddedDate(const QDateTime &dateTime)
{
    return toUnpaddedDate(dateTime.date());
}

bool isUtc(const QDateTime &dateTime)
{
    // UTC can be stored in two ways, as the plain UTC spec or as a time zone object equal to UTC;
    // testing one alone would drop the Z for the other.
    return dateTime.timeSpec() == Qt::UTC ||
           (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == QTimeZone::utc());
}

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

QDateTime requiredIsoDate(const JsonFieldReader &r, const char *key)
{
    // A missing, null or non-text value already stops here with the type message; the message
    // below is for text that is not a date.
    const QString text = r.requiredText(key);
    if (auto parsed = parseIsoDateTime(text))
        return *parsed;
    throw RecordReadStop(QStringLiteral("FormatException: Invalid date format %1 in key \"%2\"")
                             .arg(text, QLatin1String(key))
                             .toStdString());
}

} // namespace brivane
