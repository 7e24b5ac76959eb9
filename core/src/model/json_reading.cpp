#include "model/json_reading.h"
#include "helpers/logging.h"

#include <QTimeZone>

#include <cmath>

namespace brivane {

namespace {
bool isJsonInteger(const QJsonValue &value)
{
    // A whole JSON number within the 64-bit range; 5.5, "5" and true are not.
    // (Qt does not keep 5 and 5.0 apart once parsed; both count as whole.)
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18;
}

// Reads exactly `count` ASCII digits at `pos`; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

void JsonFieldReader::stop(const char *key, const char *expected) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    QString got;
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        got = QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        got = QStringLiteral("bool");
        break;
    case QJsonValue::Double:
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
    throw RecordReadStop(QStringLiteral("type '%1' is not a subtype of type '%2' in %3 key \"%4\"")
                             .arg(got, QLatin1String(expected), QLatin1String(m_record), QLatin1String(key))
                             .toStdString());
}

std::optional<qint64> JsonFieldReader::optInt(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!isJsonInteger(value))
        stop(key, "int?");
    return value.toInteger();
}

qint64 JsonFieldReader::requiredInt(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!isJsonInteger(value))
        stop(key, "int");
    return value.toInteger();
}

std::optional<QString> JsonFieldReader::optText(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        stop(key, "String?");
    return value.toString();
}

QString JsonFieldReader::requiredText(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isString())
        stop(key, "String");
    return value.toString();
}

bool JsonFieldReader::requiredBool(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isBool())
        stop(key, "bool");
    return value.toBool();
}

std::optional<QJsonObject> JsonFieldReader::optObject(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        stop(key, "Map<String, dynamic>?");
    return value.toObject();
}

QJsonObject JsonFieldReader::requiredObject(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isObject())
        stop(key, "Map<String, dynamic>");
    return value.toObject();
}

void logReadStop(const char *record, const std::exception &error)
{
    qCDebug(lcRecords).noquote() << record << "read stopped:" << error.what();
}

std::optional<QDateTime> parseIsoDateTime(const QString &input)
{
    // yyyy-MM-dd[(T| )HH[:mm[:ss[(.|,)fraction]]][ ][Z|±HH[[:]mm]]]
    // Hand-written rather than a regular expression: lists parse one date per
    // record, and this is several times faster.
    const QStringView text = QStringView(input).trimmed();
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, millis = 0;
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
                        if (digits < 3)
                            millis = millis * 10 + (text[pos].unicode() - u'0');
                        ++digits;
                        ++pos;
                    }
                    if (digits == 0 || digits > 9)
                        return std::nullopt;
                    for (int i = digits; i < 3; ++i)
                        millis *= 10;
                }
            }
        }
    }
    const QTime time(hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    if (pos > 10) {
        while (pos < text.size() && text[pos] == u' ')
            ++pos;
    }
    if (pos == text.size())
        return QDateTime(date, time, Qt::LocalTime);
    if (pos == 10) // a zone needs a time of day before it
        return std::nullopt;

    QDateTime utc(date, time, Qt::UTC);
    const QStringView zone = text.mid(pos);
    if (zone == u"Z" || zone == u"z")
        return utc;
    if (zone[0] != u'+' && zone[0] != u'-')
        return std::nullopt;
    const int sign = zone[0] == u'-' ? -1 : 1;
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
    return dateTime.timeSpec() == Qt::UTC ||
           (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == QTimeZone::utc());
}

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

} // namespace brivane
