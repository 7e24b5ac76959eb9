#pragma once

#include "model/project/project.h"

#include <QString>
#include <QVariantMap>

namespace brivane {

class LogController;

// What the project detail shows of the work logged on `project`: the
// hours and what they earned (hourly) or the effective hourly rate so far
// (fixed budget), and the minutes in all and over the last seven days.
[[nodiscard]] QVariantMap projectFigures(const LogController *logs, const Project *project);
[[nodiscard]] QString projectTotalMinutes(const LogController *logs, const Project *project);
[[nodiscard]] QString projectLast7DaysMinutes(const LogController *logs, const Project *project);

} // namespace brivane
