#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <typeindex>
#include <vector>

namespace brivane {

// A JSON value parsed into one flat array of nodes that point into the bytes
// it was read from (which must outlive it). It exists for the list answers:
// the "data" array is read one element at a time into a reused node array,
// so a 29 MiB answer never has a 200 MiB tree beside it, and reading a record
// from it allocates only what the record keeps.
//
// The grammar is strict RFC 8259 with UTF-8 checked; anything it does not
// take (including forms QJsonDocument is lenient about, such as "1." or a raw
// tab inside a string) is reported as not parsed, and the caller then lets
// QJsonDocument decide. So an answer is never accepted here that QJsonDocument
// would refuse.
struct FlatJsonNode {
    enum class Kind : quint8 { Null, False, True, Integer, Double, String, Array, Object };
    Kind kind = Kind::Null;
    bool escaped = false; // a string with escape sequences
    // Strings: the bytes between the quotes. Containers: from the opening to
    // the closing bracket inclusive.
    quint32 begin = 0;
    quint32 length = 0;
    // Containers: the index of the first node after this one's subtree.
    quint32 end = 0;
    union {
        qint64 integer;
        double number;
    };
    FlatJsonNode()
        : integer(0)
    {
    }
};

class FlatJsonDocument
{
public:
    // Parses the one value that starts at `pos` (after optional white space)
    // and leaves `pos` after it. False when the bytes are not such a value;
    // the nodes are then unspecified.
    bool parseValue(const char *data, qsizetype size, qsizetype &pos);

    [[nodiscard]] const FlatJsonNode &node(quint32 index) const { return m_nodes[index]; }
    [[nodiscard]] const char *data() const { return m_data; }
    [[nodiscard]] QByteArrayView bytesOf(quint32 index) const
    {
        return QByteArrayView(m_data + m_nodes[index].begin, m_nodes[index].length);
    }
    // The text of a string node, escapes resolved.
    [[nodiscard]] QString text(quint32 index) const;
    // Whether a string node equals the ASCII text `key`.
    [[nodiscard]] bool textEquals(quint32 index, QLatin1StringView key) const;
    // The index of an object member's value, the last one when the key is
    // repeated (as QJsonObject keeps it); 0 when absent.
    [[nodiscard]] quint32 member(quint32 object, QLatin1StringView key) const;

    // Records read from identical bytes are identical, so a nested object
    // that repeats (a transaction's currency and project) can be read once
    // and shared. Set by the list reader for the time of one answer.
    struct SharedRecords {
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
        };
        using ByBytes = std::unordered_map<std::string, std::shared_ptr<const void>, Hash, std::equal_to<>>;
        // Per record kind: the same bytes read as another kind are another record.
        std::unordered_map<std::type_index, ByBytes> byKind;
        // Distinct objects kept per kind; past it, further ones are not shared.
        std::size_t limit = 4096;
    };
    void setSharedRecords(SharedRecords *shared) { m_shared = shared; }
    [[nodiscard]] SharedRecords *sharedRecords() const { return m_shared; }

private:
    bool parseAt(qsizetype &pos, int depth);
    bool parseString(qsizetype &pos, bool &escaped);
    bool parseNumber(qsizetype &pos, FlatJsonNode &node);

    const char *m_data = nullptr;
    qsizetype m_size = 0;
    std::vector<FlatJsonNode> m_nodes;
    SharedRecords *m_shared = nullptr;
};

} // namespace brivane
