#pragma once

#include <QRandomGenerator>
#include <QtGlobal>

namespace brivane {

// The id a record built on this machine carries until the service's stored
// copy replaces it. The service never hands it out.
inline constexpr qint64 kPlaceholderId = 999999999999LL;

// Sample records use these ids so that sample projects, transactions and work
// logs point at each other.
inline constexpr qint64 kSampleId1 = 121212;
inline constexpr qint64 kSampleId2 = 121213;

// Example mode lives in memory only: a created record gets a random id
// 0 <= n < 99999999, below every id the placeholder or the samples use
// except by chance.
[[nodiscard]] inline qint64 randomExampleId()
{
    return static_cast<qint64>(QRandomGenerator::global()->bounded(99999999U));
}

} // namespace brivane
