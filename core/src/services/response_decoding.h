#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace brivane {

// The "charset" parameter of a Content-Type value, lower-cased and
// unquoted; empty when there is none.
[[nodiscard]] QByteArray charsetOf(const QByteArray &contentType);

// The body as UTF-8 text: itself when its content type says UTF-8 (no copy),
// else decoded with the named character set (ISO-8859-1 when none) and
// encoded again. Throws ApiFault for an unknown set or undecodable bytes.
[[nodiscard]] QByteArray decodeToUtf8(const QByteArray &body, const QByteArray &contentType);

// Decodes a response body with the character set its content type names
// (ISO-8859-1 when it names none) and parses it as JSON. Throws ApiFault
// when the character set is unknown, the bytes do not decode, or the text
// is not JSON.
[[nodiscard]] QJsonValue decodeJsonBody(const QByteArray &body, const QByteArray &contentType);

} // namespace brivane
