#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace brivane {

// What a search compares: the text lower-cased with its accents taken off,
// so "Şule", "sule" and "ŞULE" meet, and the Turkish dotless ı and dotted İ
// count as i.
[[nodiscard]] BRIVANE_APP_EXPORT QString searchKey(const QString &text);

// A view over one of the data controllers' list models for a screen: the
// rows whose search roles contain the typed text (see searchKey), optionally
// only those whose role equals a value (a client's projects), plus roles the
// page controller computes from a row (initials, amount lines, counts).
// It never copies records, so the list stays one list.
class BRIVANE_APP_EXPORT SearchFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Compute = std::function<QVariant(int sourceRow)>;

    explicit SearchFilterModel(QObject *parent = nullptr);

    void setSearchRoles(const QList<QByteArray> &roles);
    // Only rows whose `role` equals `value`; an invalid value lets no row
    // through (a screen without its record shows nothing).
    void setEqualityFilter(const QByteArray &role, const QVariant &value);
    void addComputedRole(const QByteArray &name, Compute compute);
    // The computed roles read other lists: call when those changed.
    void refreshComputed();

    [[nodiscard]] QString searchText() const { return m_needle; }
    void setSearchText(const QString &text);
    [[nodiscard]] int count() const { return rowCount(); }
    // Every role of one row by role name, as the source models offer it.
    Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;

    void setSourceModel(QAbstractItemModel *source) override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    [[nodiscard]] int sourceRole(const QByteArray &name) const;
    void rebuildRoles();

    QList<QByteArray> m_searchRoleNames;
    QList<int> m_searchRoles;
    QByteArray m_equalityRoleName;
    int m_equalityRole = -1;
    QVariant m_equalityValue;
    bool m_hasEquality = false;
    QString m_needle;
    struct Computed {
        QByteArray name;
        Compute compute;
    };
    std::vector<Computed> m_computed;
    int m_firstComputedRole = 0;
};

} // namespace brivane
