/*
 * Filters a source list by typed text and an optional role value, and adds roles worked out per
 * row. Role names are kept as given and turned into role numbers by rebuildRoles(), which runs
 * again whenever the names or the source model change. filterAcceptsRow() reads those numbers
 * along with the folded search text, while roleNames() and data() place the computed roles after
 * the source's highest role number.
 */
#include "controllers/search_filter_model.h"

namespace brivane {

QString searchKey(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue; // the accent of a decomposed letter
        if (ch == QChar(0x0131)) { // dotless ı has no decomposition
            out.append(QLatin1Char('i'));
            continue;
        }
        out.append(ch);
    }
    return out.toCaseFolded();
}

SearchFilterModel::SearchFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // These signals cover changes in the source's rows; the filter setters emit countChanged
    // themselves, so it can fire while the count stays the same.
    connect(this, &QAbstractItemModel::rowsInserted, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SearchFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SearchFilterModel::countChanged);
}

void SearchFilterModel::setSourceModel(QAbstractItemModel *source)
{
    // The base call goes first because rebuildRoles() reads the new model through sourceModel().
    QSortFilterProxyModel::setSourceModel(source);
    rebuildRoles();
}

int SearchFilterModel::sourceRole(const QByteArray &name) const
{
    if (!sourceModel())
        return -1;
    return sourceModel()->roleNames().key(name, -1);
}

void SearchFilterModel::rebuildRoles()
{
    m_searchRoles.clear();
    // An unknown name is stored as -1, which filterAcceptsRow() skips.
    for (const QByteArray &name : std::as_const(m_searchRoleNames))
        m_searchRoles.append(sourceRole(name));
    m_equalityRole = m_equalityRoleName.isEmpty() ? -1 : sourceRole(m_equalityRoleName);
    int highest = Qt::UserRole;
    if (sourceModel()) {
        const auto names = sourceModel()->roleNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            highest = std::max(highest, it.key());
    }
    // With source roles up to Qt::UserRole + 5, computed roles start at Qt::UserRole + 6; with no
    // source model they start at Qt::UserRole + 1.
    m_firstComputedRole = highest + 1;
}

void SearchFilterModel::setSearchRoles(const QList<QByteArray> &roles)
{
    m_searchRoleNames = roles;
    rebuildRoles();
    invalidateFilter();
}

void SearchFilterModel::setEqualityFilter(const QByteArray &role, const QVariant &value)
{
    m_equalityRoleName = role;
    m_equalityValue = value;
    // Nothing turns this off again: a later call only replaces the role and value.
    m_hasEquality = true;
    rebuildRoles();
    invalidateFilter();
    Q_EMIT countChanged();
}

void SearchFilterModel::addComputedRole(const QByteArray &name, Compute compute)
{
    // The position in this list fixes the role number, so the order of adding matters.
    m_computed.push_back({name, std::move(compute)});
}

void SearchFilterModel::refreshComputed()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void SearchFilterModel::setSearchText(const QString &text)
{
    // Comparing folded keys means that going from "sule" to " Şule " does not filter again.
    const QString needle = searchKey(text.trimmed());
    if (needle == m_needle)
        return;
    m_needle = needle;
    invalidateFilter();
    Q_EMIT countChanged();
}

bool SearchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex at = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_hasEquality) {
        if (!m_equalityValue.isValid() || m_equalityRole < 0)
            return false;
        const QVariant value = at.data(m_equalityRole);
        if (!value.isValid() || value != m_equalityValue)
            return false;
    }
    // Needed apart from the loop, which would reject every row when no search roles are set.
    if (m_needle.isEmpty())
        return true;
    for (const int role : m_searchRoles) {
        if (role >= 0 && searchKey(at.data(role).toString()).contains(m_needle))
            return true;
    }
    return false;
}

QHash<int, QByteArray> SearchFilterModel::roleNames() const
{
    QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    for (std::size_t i = 0; i < m_computed.size(); ++i)
        names.insert(m_firstComputedRole + static_cast<int>(i), m_computed[i].name);
    return names;
}

QVariant SearchFilterModel::data(const QModelIndex &index, int role) const
{
    if (role >= m_firstComputedRole) {
        const std::size_t slot = static_cast<std::size_t>(role - m_firstComputedRole);
        // The compute function gets the source row: with rows filtered out, row 0 here may be row
        // 4 there.
        if (slot < m_computed.size() && index.isValid())
            return m_computed[slot].compute(mapToSource(index).row());
        return {};
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariantMap SearchFilterModel::get(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const QModelIndex at = index(row, 0);
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        out.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return out;
}

} // namespace brivane
