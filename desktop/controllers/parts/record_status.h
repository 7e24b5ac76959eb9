#pragma once

#include "app_export.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// Where a detail or edit screen stands with the record it was opened for:
// still being looked up, not in the list read again for it (deleted
// elsewhere, a stale link), or there to be shown. QML compares
// `RecordStatus.Ready` and its siblings, never strings.
namespace RecordStatus {
Q_NAMESPACE_EXPORT(BRIVANE_APP_EXPORT)
QML_ELEMENT

enum Value {
    Loading,
    Missing,
    Ready,
};
Q_ENUM_NS(Value)
} // namespace RecordStatus

} // namespace brivane
