/*
 * Reads the "data" list of a JSON answer in two ways. The walk scans the text once with a moving
 * position, parses one value at a time into a single reused FlatJsonDocument and hands each list
 * element to a callback. Whatever it declines is read again through QJsonDocument, which either
 * yields the array or throws ApiFault. A false from the walk is therefore not yet an error, but
 * elements already handed out must be dropped.
 */
#include "services/list_reading.h"

#include "services/api.h"
#include "services/response_decoding.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <cstring>

namespace brivane {

namespace {
// Exactly the four characters JSON allows as white space; the C library's isspace would also
// accept vertical tab and form feed.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void skipSpace(const QByteArray &text, qsizetype &pos)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
}

// What follows a member of a list or an object: a comma (another member
// comes), the closing bracket, or anything else (not JSON).
enum class After { Comma, Close, Other };

// Moves pos past the comma or bracket it reports; on Other, pos stays at the unexpected character
// or the end of the text.
After afterMember(const QByteArray &text, qsizetype &pos, char close)
{
    skipSpace(text, pos);
    if (pos >= text.size())
        return After::Other;
    if (text[pos] != ',' && text[pos] != close)
        return After::Other;
    return text[pos++] == ',' ? After::Comma : After::Close;
}
} // namespace

bool walkListAnswer(const QByteArray &utf8, FlatJsonDocument::SharedRecords *shared,
                    const std::function<void(const JsonObjectRef &)> &element)
{
    const char *data = utf8.constData();
    const qsizetype size = utf8.size();
    FlatJsonDocument document;
    document.setSharedRecords(shared);
    qsizetype pos = 0;
    skipSpace(utf8, pos);
    if (pos >= size || data[pos] != '{')
        return false;
    ++pos;
    bool sawData = false;
    bool first = true;
    for (;;) {
        skipSpace(utf8, pos);
        // An immediate close is accepted only before the first member. In {"data":[],} the brace
        // after the comma is taken as a key instead, and the walk fails.
        if (pos < size && data[pos] == '}' && first) {
            ++pos;
            break;
        }
        // The key.
        if (!document.parseValue(data, size, pos) || document.node(0).kind != FlatJsonNode::Kind::String)
            return false;
        // Must be worked out before the value is parsed, because the next parseValue puts its own
        // result in node 0.
        const bool isData = document.textEquals(0, QLatin1StringView("data"));
        skipSpace(utf8, pos);
        if (pos >= size || data[pos] != ':')
            return false;
        ++pos;
        skipSpace(utf8, pos);
        if (isData) {
            // A repeated "data" (QJsonObject keeps the last one) or one that
            // is not a list: left to QJsonDocument.
            if (sawData || pos >= size || data[pos] != '[')
                return false;
            sawData = true;
            ++pos;
            skipSpace(utf8, pos);
            if (pos < size && data[pos] == ']') {
                ++pos;
            } else {
                for (;;) {
                    if (!document.parseValue(data, size, pos) || document.node(0).kind != FlatJsonNode::Kind::Object)
                        return false;
                    // The reference points into the reused document, so the callback has to take
                    // what it needs before it returns.
                    element(JsonObjectRef(document, 0));
                    const After next = afterMember(utf8, pos, ']');
                    if (next == After::Other)
                        return false;
                    if (next == After::Close)
                        break;
                }
            }
        } else if (!document.parseValue(data, size, pos)) {
            // Values of other members are parsed only to check them; nothing is kept.
            return false;
        }
        first = false;
        const After next = afterMember(utf8, pos, '}');
        if (next == After::Other)
            return false;
        if (next == After::Close)
            break;
    }
    skipSpace(utf8, pos);
    // Text after the closing brace, or an object without "data", still declines the answer.
    return pos == size && sawData;
}

QJsonArray listAnswerData(const QByteArray &utf8)
{
    // The text is already UTF-8, and naming that set makes decodeToUtf8 return it untouched.
    // Without a charset it would be read as Latin-1, turning the two bytes of "é" into four.
    const QJsonValue answer = decodeJsonBody(utf8, QByteArrayLiteral("application/json; charset=utf-8"));
    if (!answer.isObject())
        throw ApiFault("the response body is not a JSON object");
    // A missing key gives an undefined value, so it ends in the same fault as a "data" of another
    // type.
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
    if (!data.isArray())
        throw ApiFault("\"data\" is not a list");
    return data.toArray();
}

void throwElementNotObject()
{
    throw ApiFault("an element of \"data\" is not a JSON object");
}

} // namespace brivane
