/*
 * Reads every role of one row through the model's own virtual roleNames() and data(), so a
 * subclass defines its roles only once.
 */
#include "data_controllers/record_list_model.h"

namespace brivane {

QVariantMap RecordListModelBase::get(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const QModelIndex at = index(row);
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        out.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return out;
}

} // namespace brivane
