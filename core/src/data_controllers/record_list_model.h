#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace brivane {

// A record field for a role: the value, or an undefined QVariant (null in
// QML) when the field is absent.
template <typename V>
[[nodiscard]] QVariant optionalToVariant(const std::optional<V> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A role that shows one optional field of the record: its value, or null.
template <typename T, typename V>
[[nodiscard]] std::pair<QByteArray, std::function<QVariant(const T &)>> fieldRole(QByteArray name,
                                                                                 std::optional<V> T::*field)
{
    return {std::move(name), [field](const T &record) { return optionalToVariant(record.*field); }};
}

// The non-template half of RecordListModel: what QML sees (rowCount, roles,
// count, get) and the one `changed()` signal that listeners of "the list"
// connect to. A list model instead of a property holding a whole list keeps
// the views fast at 100,000 rows: one insert is one row, not a rebuild.
class RecordListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int count() const { return rowCount(); }
    // Every role of one row by role name; an empty map outside the list.
    Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();
    // After every change of the list: a reload, an insertion, a removal, a new
    // order or an edit announced with refresh().
    void changed();
};

// A list of records shared with the controllers' callers. C++ reads the
// vector (items()); QML reads rows through the roles given at construction.
// Every operation emits the precise model signals, then `changed()`.
template <typename T>
class RecordListModel : public RecordListModelBase
{
public:
    using Ptr = std::shared_ptr<T>;
    using RoleReader = std::function<QVariant(const T &)>;
    using Role = std::pair<QByteArray, RoleReader>;

    explicit RecordListModel(std::vector<Role> roles = {}, QObject *parent = nullptr)
        : RecordListModelBase(parent)
        , m_roles(std::move(roles))
    {
    }

    [[nodiscard]] const std::vector<Ptr> &items() const { return m_items; }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] std::size_t size() const { return m_items.size(); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const std::size_t slot = static_cast<std::size_t>(role - Qt::UserRole - 1);
        const auto &item = m_items[static_cast<std::size_t>(index.row())];
        if (!item || slot >= m_roles.size())
            return {};
        return m_roles[slot].second(*item);
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + 1 + static_cast<int>(i), m_roles[i].first);
        return names;
    }

    // Replaces the whole list.
    void reset(std::vector<Ptr> items)
    {
        const bool countMoves = items.size() != m_items.size();
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
        finish(countMoves);
    }

    void append(Ptr item)
    {
        const int row = static_cast<int>(m_items.size());
        beginInsertRows(QModelIndex(), row, row);
        m_items.push_back(std::move(item));
        endInsertRows();
        finish(true);
    }

    // Inserts at `row` (0 .. size()), announced as one inserted row.
    void insert(int row, Ptr item)
    {
        row = std::clamp(row, 0, static_cast<int>(m_items.size()));
        beginInsertRows(QModelIndex(), row, row);
        m_items.insert(m_items.begin() + row, std::move(item));
        endInsertRows();
        finish(true);
    }

    // Removes every entry the predicate picks, in one pass. Contiguous runs
    // are announced as one removal each; when the picks are scattered over
    // many runs the list is rebuilt instead, so the cost stays linear.
    template <typename Pred>
    std::size_t removeIf(Pred pred)
    {
        std::vector<std::pair<int, int>> runs; // [first, last]
        const int n = static_cast<int>(m_items.size());
        for (int row = 0; row < n; ++row) {
            if (!pred(m_items[static_cast<std::size_t>(row)]))
                continue;
            if (!runs.empty() && runs.back().second == row - 1)
                runs.back().second = row;
            else
                runs.emplace_back(row, row);
        }
        if (runs.empty())
            return 0;
        std::size_t removed = 0;
        for (const auto &run : runs)
            removed += static_cast<std::size_t>(run.second - run.first + 1);
        if (runs.size() > kMaxRemovalRuns) {
            std::vector<Ptr> kept;
            kept.reserve(m_items.size() - removed);
            for (auto &item : m_items) {
                if (!pred(item))
                    kept.push_back(std::move(item));
            }
            reset(std::move(kept));
            return removed;
        }
        // Back to front, so the rows of the earlier runs stay where they are.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            beginRemoveRows(QModelIndex(), it->first, it->second);
            m_items.erase(m_items.begin() + it->first, m_items.begin() + it->second + 1);
            endRemoveRows();
        }
        finish(true);
        return removed;
    }

    // Stable sort by a key computed once per entry (a name lower-cased, a
    // date in milliseconds), so comparisons stay cheap on long lists. `Less`
    // compares two keys. Views keep their selection: persistent indexes move
    // with their rows.
    template <typename KeyFn, typename Less = std::less<>>
    void sortByKey(KeyFn keyOf, Less less = Less())
    {
        using Key = std::decay_t<decltype(keyOf(std::declval<const Ptr &>()))>;
        const std::size_t n = m_items.size();
        std::vector<Key> keys;
        keys.reserve(n);
        for (const auto &item : m_items)
            keys.push_back(keyOf(item));
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
        applyOrder(order);
    }

    // Moves the entries the predicate picks in front of the others, keeping
    // the order inside both groups.
    template <typename Pred>
    void stablePartition(Pred first)
    {
        const std::size_t n = m_items.size();
        std::vector<std::size_t> order;
        order.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (first(m_items[i]))
                order.push_back(i);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!first(m_items[i]))
                order.push_back(i);
        }
        applyOrder(order);
    }

    // Another object for the entry at `row` (a fuller copy of the same
    // record): one changed row; nothing moves, so a view keeps its rows, its
    // scroll position and what is under the pointer.
    void replace(std::size_t row, Ptr item)
    {
        if (row >= m_items.size())
            return;
        m_items[row] = std::move(item);
        const QModelIndex at = index(static_cast<int>(row));
        Q_EMIT dataChanged(at, at);
        Q_EMIT changed();
    }

    // An entry was changed in place (the forms write into the listed
    // record): its row shows the new values.
    void refresh(const T *record)
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].get() == record) {
                const QModelIndex at = index(static_cast<int>(i));
                Q_EMIT dataChanged(at, at);
            }
        }
        Q_EMIT changed();
    }

private:
    static constexpr std::size_t kMaxRemovalRuns = 16;

    // `order[newRow]` is the old row of the entry that goes to newRow.
    void applyOrder(const std::vector<std::size_t> &order)
    {
        const std::size_t n = order.size();
        bool identity = true;
        for (std::size_t i = 0; i < n && identity; ++i)
            identity = order[i] == i;
        if (identity) {
            Q_EMIT changed();
            return;
        }
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRowOf(n);
        for (std::size_t newRow = 0; newRow < n; ++newRow)
            newRowOf[order[newRow]] = static_cast<int>(newRow);
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex &old : persistent)
            moved.append(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
        std::vector<Ptr> sorted;
        sorted.reserve(n);
        for (std::size_t oldRow : order)
            sorted.push_back(std::move(m_items[oldRow]));
        m_items = std::move(sorted);
        changePersistentIndexList(persistent, moved);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        Q_EMIT changed();
    }

    void finish(bool countMoved)
    {
        if (countMoved)
            Q_EMIT countChanged();
        Q_EMIT changed();
    }

    std::vector<Role> m_roles;
    std::vector<Ptr> m_items;
};

} // namespace brivane
