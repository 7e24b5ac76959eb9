/*
 * Turns a response body into UTF-8 and then into a JSON value. The charset parameter of the
 * content type picks the road: UTF-8 passes through, Latin-1 and its aliases are converted
 * directly, and other names go to Qt's decoder. Failures on the way are thrown as ApiFault.
 */
#include "services/response_decoding.h"

#include "services/api.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace brivane {

QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so parameters start at 1. The first charset found wins: from
    // text/plain; Charset="UTF-8" comes utf-8.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

namespace {
bool isLatin1(const QByteArray &charset)
{
    // US-ASCII is a subset of Latin-1, so it decodes the same way.
    static const QList<QByteArray> names{"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                         "us-ascii",   "ascii",     "cp819"};
    return names.contains(charset);
}

QJsonValue parseJson(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiFault(QStringLiteral("the response is not JSON: %1 at offset %2")
                           .arg(error.errorString())
                           .arg(error.offset)
                           .toStdString());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // A document that is neither an object nor an array becomes null, which callers must refuse
    // themselves if they need one of those.
    return QJsonValue(QJsonValue::Null);
}
} // namespace

QByteArray decodeToUtf8(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // UTF-8 is what the service sends: the JSON parser reads it directly and
    // rejects malformed sequences itself, which saves a copy of large lists.
    if (charset == "utf-8" || charset == "utf8")
        return body;
    // Every byte is a valid Latin-1 character, so this road needs no error check; byte E9 becomes
    // C3 A9.
    if (charset.isEmpty() || isLatin1(charset))
        return QString::fromLatin1(body).toUtf8();
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding)
        throw ApiFault(QStringLiteral("unsupported character set \"%1\"").arg(QString::fromLatin1(charset)).toStdString());
    // The whole body is decoded in one call, so Stateless makes a sequence cut off at the end an
    // error instead of keeping it for a next call.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    // The decoder call returns a lazy proxy, and the conversion to QString does the work. With
    // auto, hasError() would be asked before anything was decoded.
    const QString text = decoder(body);
    if (decoder.hasError())
        throw ApiFault("the response does not decode with its character set");
    return text.toUtf8();
}

QJsonValue decodeJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    return parseJson(decodeToUtf8(body, contentType));
}

} // namespace brivane
