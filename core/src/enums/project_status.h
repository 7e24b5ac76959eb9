#pragma once

#include <QString>

#include <optional>

namespace brivane {

enum class ProjectStatus { active, passive };

// Wire text: "Active" / "Passive"; any other text reads as active.
[[nodiscard]] ProjectStatus projectStatusFromJson(const QString &text);
[[nodiscard]] QString projectStatusToJson(ProjectStatus status);
// Debug form: "ProjectStatus.active".
[[nodiscard]] QString toString(ProjectStatus status);

} // namespace brivane
