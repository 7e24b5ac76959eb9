/*
 * Parses JSON text in one pass into a flat list of nodes and answers lookups from that list.
 * parseValue resets the state and parseAt recurses, adding a node before those of its children,
 * with parseString and parseNumber checking the scalars. Nodes hold offsets into the caller's
 * buffer instead of copies, so the buffer must outlive every use of text(), textEquals() and
 * member(). After a false result the list may be half built and must not be read.
 */
#include "model/flat_json.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace brivane {

namespace {
// Deeper than any record; deeper answers go to QJsonDocument.
constexpr int kMaxDepth = 128;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One UTF-8 sequence starting with a byte >= 0x80: its length, or 0 when it
// is malformed, overlong, a surrogate or beyond U+10FFFF.
int utf8SequenceLength(const unsigned char *p, qsizetype available)
{
    const unsigned char c = p[0];
    // The index is checked before the byte is read, so a sequence cut off by the end of the buffer
    // counts as malformed.
    auto cont = [&](int i) { return i < available && (p[i] & 0xC0) == 0x80; };
    // Bytes 0x80 to 0xBF can only continue a sequence, and 0xC0 and 0xC1 could only start an
    // overlong one; these fall through to the final 0.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (c == 0xF4 && p[1] >= 0x90)
            return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}
} // namespace

// On success pos stands just behind the value. Whatever follows, even white space, is left for the
// caller to check.
bool FlatJsonDocument::parseValue(const char *data, qsizetype size, qsizetype &pos)
{
    m_data = data;
    m_size = size;
    m_nodes.clear();
    // Offsets are 32 bits wide; a larger answer takes the other road.
    if (size >= qsizetype(0xFFFFFFFF))
        return false;
    while (pos < m_size && isSpace(m_data[pos]))
        ++pos;
    return parseAt(pos, 0);
}

bool FlatJsonDocument::parseAt(qsizetype &pos, int depth)
{
    if (pos >= m_size)
        return false;
    // Kept as an index, not a reference: parsing children appends to m_nodes, which can move its
    // elements.
    const quint32 index = quint32(m_nodes.size());
    m_nodes.emplace_back();
    const char c = m_data[pos];
    switch (c) {
    case '{':
    case '[': {
        // The outermost container has depth 0, so 128 nested levels are accepted and the 129th is
        // refused.
        if (depth >= kMaxDepth)
            return false;
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        m_nodes[index].kind = object ? FlatJsonNode::Kind::Object : FlatJsonNode::Kind::Array;
        m_nodes[index].begin = quint32(pos);
        ++pos;
        bool first = true;
        for (;;) {
            while (pos < m_size && isSpace(m_data[pos]))
                ++pos;
            if (pos >= m_size)
                return false;
            // A closing bracket is accepted here only before any member, which is the empty
            // container.
            if (m_data[pos] == close && first) {
                ++pos;
                break;
            }
            if (object) {
                if (m_data[pos] != '"')
                    return false;
                // The key becomes an ordinary String node directly in front of its value's node;
                // member() relies on that pairing.
                if (!parseAt(pos, depth + 1))
                    return false;
                while (pos < m_size && isSpace(m_data[pos]))
                    ++pos;
                if (pos >= m_size || m_data[pos] != ':')
                    return false;
                ++pos;
                while (pos < m_size && isSpace(m_data[pos]))
                    ++pos;
            }
            if (!parseAt(pos, depth + 1))
                return false;
            while (pos < m_size && isSpace(m_data[pos]))
                ++pos;
            if (pos >= m_size)
                return false;
            if (m_data[pos] == ',') {
                ++pos;
                first = false;
                // A member must follow a comma: a closing bracket right after
                // it is refused by the check above only for the first one.
                while (pos < m_size && isSpace(m_data[pos]))
                    ++pos;
                if (pos < m_size && m_data[pos] == close)
                    return false;
                continue;
            }
            if (m_data[pos] != close)
                return false;
            ++pos;
            break;
        }
        // The length includes both brackets, and end is the index after the last descendant. For
        // {"a":[1,2]} the nodes are object 0, key 1, array 2 and numbers 3 and 4; the array has
        // begin 5, length 5 and end 5.
        m_nodes[index].length = quint32(pos - m_nodes[index].begin);
        m_nodes[index].end = quint32(m_nodes.size());
        return true;
    }
    case '"': {
        ++pos;
        const qsizetype start = pos;
        bool escaped = false;
        if (!parseString(pos, escaped))
            return false;
        // A reference is fine here, as parseString adds no nodes. pos is now behind the closing
        // quote, hence the extra 1: for "ab" at offset 0, start is 1 and pos is 4, which gives
        // length 2.
        FlatJsonNode &node = m_nodes[index];
        node.kind = FlatJsonNode::Kind::String;
        node.escaped = escaped;
        node.begin = quint32(start);
        node.length = quint32(pos - 1 - start);
        return true;
    }
    case 't':
        // Only the four letters are compared. In "truex" the x is left over, and the enclosing
        // container refuses it as neither a comma nor its bracket.
        if (m_size - pos >= 4 && std::memcmp(m_data + pos, "true", 4) == 0) {
            m_nodes[index].kind = FlatJsonNode::Kind::True;
            pos += 4;
            return true;
        }
        return false;
    case 'f':
        if (m_size - pos >= 5 && std::memcmp(m_data + pos, "false", 5) == 0) {
            m_nodes[index].kind = FlatJsonNode::Kind::False;
            pos += 5;
            return true;
        }
        return false;
    case 'n':
        if (m_size - pos >= 4 && std::memcmp(m_data + pos, "null", 4) == 0) {
            m_nodes[index].kind = FlatJsonNode::Kind::Null;
            pos += 4;
            return true;
        }
        return false;
    default:
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber(pos, m_nodes[index]);
        return false;
    }
}

// Starts behind the opening quote and only checks the text; decoding waits until text() is called.
// escaped tells text() and textEquals() whether the raw bytes can be used as they are.
bool FlatJsonDocument::parseString(qsizetype &pos, bool &escaped)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_data);
    while (pos < m_size) {
        const unsigned char c = bytes[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c == '\\') {
            escaped = true;
            if (pos + 1 >= m_size)
                return false;
            const char e = m_data[pos + 1];
            if (e == 'u') {
                if (pos + 5 >= m_size)
                    return false;
                for (int i = 2; i < 6; ++i) {
                    if (hexValue(m_data[pos + i]) < 0)
                        return false;
                }
                pos += 6;
                continue;
            }
            // strchr also finds the terminating zero of its list, so a zero byte after the
            // backslash has to be excluded separately.
            if (!std::strchr("\"\\/bfnrt", e) || e == '\0')
                return false;
            pos += 2;
            continue;
        }
        if (c < 0x80) {
            ++pos;
            continue;
        }
        const int length = utf8SequenceLength(bytes + pos, m_size - pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return false;
}

bool FlatJsonDocument::parseNumber(qsizetype &pos, FlatJsonNode &node)
{
    const qsizetype start = pos;
    auto digits = [&] {
        const qsizetype from = pos;
        while (pos < m_size && m_data[pos] >= '0' && m_data[pos] <= '9')
            ++pos;
        return pos - from;
    };
    if (m_data[pos] == '-')
        ++pos;
    if (pos >= m_size)
        return false;
    // A leading zero stands alone: for "012" only the 0 is consumed, and the rest is left for the
    // caller to refuse.
    if (m_data[pos] == '0') {
        ++pos;
    } else if (digits() == 0) {
        return false;
    }
    bool whole = true;
    if (pos < m_size && m_data[pos] == '.') {
        ++pos;
        whole = false;
        if (digits() == 0)
            return false;
    }
    if (pos < m_size && (m_data[pos] == 'e' || m_data[pos] == 'E')) {
        ++pos;
        whole = false;
        if (pos < m_size && (m_data[pos] == '+' || m_data[pos] == '-'))
            ++pos;
        if (digits() == 0)
            return false;
    }
    const char *first = m_data + start;
    const char *last = m_data + pos;
    if (whole) {
        // As QJsonDocument does: a whole number that fits 64 bits is kept
        // exactly, a larger one becomes a double.
        const auto [end, error] = std::from_chars(first, last, node.integer);
        // A whole number out of range falls through to the conversion below, which reads the same
        // characters again as a double.
        if (error == std::errc() && end == last) {
            node.kind = FlatJsonNode::Kind::Integer;
            return true;
        }
    }
    const auto [end, error] = std::from_chars(first, last, node.number);
    // A number too large even for a double, such as 1e999, makes the whole parse fail.
    if (error != std::errc() || end != last || !std::isfinite(node.number))
        return false;
    node.kind = FlatJsonNode::Kind::Double;
    return true;
}

QString FlatJsonDocument::text(quint32 index) const
{
    const FlatJsonNode &node = m_nodes[index];
    const char *p = m_data + node.begin;
    if (!node.escaped)
        return QString::fromUtf8(p, node.length);
    const char *end = p + node.length;
    QString out;
    out.reserve(node.length);
    // run marks the start of the stretch not copied yet. Stretches end only at a backslash, an
    // ASCII byte, so no UTF-8 sequence is split.
    const char *run = p;
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        out += QString::fromUtf8(run, p - run);
        // Reading ahead needs no bounds checks because parseString has already verified each
        // escape.
        const char e = p[1];
        switch (e) {
        case 'b': out += QChar(u'\b'); break;
        case 'f': out += QChar(u'\f'); break;
        case 'n': out += QChar(u'\n'); break;
        case 'r': out += QChar(u'\r'); break;
        case 't': out += QChar(u'\t'); break;
        case 'u': {
            char16_t code = 0;
            // Four hex digits build one UTF-16 unit: 00e9 gives 14 * 16 + 9 = 233. A surrogate
            // pair written as two escapes is appended as two units, which together form the
            // character in a QString.
            for (int i = 2; i < 6; ++i)
                code = char16_t(code * 16 + hexValue(p[i]));
            out += QChar(code);
            p += 6;
            run = p;
            continue;
        }
        default: out += QLatin1Char(e); break; // " \ /
        }
        p += 2;
        run = p;
    }
    out += QString::fromUtf8(run, end - run);
    return out;
}

bool FlatJsonDocument::textEquals(quint32 index, QLatin1StringView key) const
{
    const FlatJsonNode &node = m_nodes[index];
    if (!node.escaped)
        return node.length == quint32(key.size()) && std::memcmp(m_data + node.begin, key.data(), key.size()) == 0;
    return text(index) == key;
}

// The index must belong to an Object node. The result is the index of the value, or 0 when the key
// is absent; 0 is free for this because node 0 is the root and never a member's value.
quint32 FlatJsonDocument::member(quint32 object, QLatin1StringView key) const
{
    const FlatJsonNode &container = m_nodes[object];
    quint32 found = 0;
    quint32 i = object + 1;
    while (i < container.end) {
        const quint32 value = i + 1;
        // The search goes on after a match, so the last of several equal keys wins.
        if (textEquals(i, key))
            found = value;
        const FlatJsonNode &v = m_nodes[value];
        // A container is skipped in one step through its end, while a scalar takes a single node.
        // This keeps keys of nested objects from being matched.
        i = (v.kind == FlatJsonNode::Kind::Object || v.kind == FlatJsonNode::Kind::Array) ? v.end : value + 1;
    }
    return found;
}

} // namespace brivane
