#pragma once

#include "app_export.h"
#include "local_store/local_store.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace brivane {

// The names a change refers to by id, as the lists here know them; an
// empty answer when the list does not hold it.
struct PendingChangeNames {
    std::function<QString(qint64)> currencySymbol;
    std::function<QString(qint64)> clientName;
    std::function<QString(qint64)> projectName;
};

// A set-aside change as the list shows it, in the interface language:
//   order, kind (the record kind's name), title (the record's name),
//   operation ("create", "update", "delete") and operationText,
//   state ("refused" or "conflict"), reason (the service's words, or
//   changed / deleted on another device),
//   canReapply (a conflict), hasTheirs (the service still holds the record),
//   rows: [{key, label, mine, theirs, differs}], the fields in the kind's
//   order, money with its currency and dates in the language's form,
//   lost: what discarding it loses, in one line.
// What the user typed and what the service holds come in different shapes
// (the form's body with its "fields" pairs, the service's record with its
// nested currency and project); both are read the same way here.
[[nodiscard]] BRIVANE_APP_EXPORT QVariantMap pendingChangeEntry(const QueuedChange &change,
                                                                const PendingChangeNames &names);

} // namespace brivane
