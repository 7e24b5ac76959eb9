#pragma once

#include "app_export.h"

#include <QObject>

#include <functional>

namespace brivane {

// The question every edit form asks before it is left with changes that
// are not stored: "discard changes?". Discarding closes the dialog first and
// then runs `onDiscard` (so that a navigation in it leaves the screen, not
// the dialog); keeping the changes only closes the dialog. `context` ends
// the pending action when it goes away.
BRIVANE_APP_EXPORT void askDiscardChanges(QObject *context, std::function<void()> onDiscard);

} // namespace brivane
