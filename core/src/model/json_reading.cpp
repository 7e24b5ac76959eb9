#include "model/json_reading.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace brivane {

namespace {
bool isJsonInteger(const QJsonValue &value)
{
    // Qt keeps integer literals as integers: 5 converts to a qlonglong
    // variant, 5.0 and 5.5 to a double one.
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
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
    qDebug().noquote() << record << "read stopped:" << error.what();
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    const QString fraction = match.captured(7);
    const int millis = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);

    QDateTime utc(date, time, QTimeZone::utc());
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int offsetHours = digits.left(2).toInt();
        const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        utc = utc.addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    return utc;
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
    const bool utc = dateTime.timeSpec() == Qt::UTC;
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

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

} // namespace brivane
