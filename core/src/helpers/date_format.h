#pragma once

#include <QDateTime>
#include <QString>

namespace brivane {

// Formats with an ICU locale skeleton (default "yMMMd": abbreviated month, day
// and full year in the locale's own order and words) in `language`, or in the
// translation store's current language when `language` is empty.
[[nodiscard]] QString formatDateSkeleton(const QDateTime &dateTime, const QString &language = {},
                                         const QString &skeleton = QStringLiteral("yMMMd"));

// Whole minutes (never folded into hours) and seconds, each at least two digits.
[[nodiscard]] QString formatMinutesSeconds(qint64 seconds);

} // namespace brivane
