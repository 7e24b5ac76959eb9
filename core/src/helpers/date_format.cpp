/*
 * Formats dates with ICU from a skeleton, which names the wanted fields and leaves their order and
 * punctuation to the language. formatDateSkeleton() builds a key, gets the cached formatter for it
 * and falls back to the ISO date when ICU has none. formatMinutesSeconds() is independent of all
 * this.
 */
#include "helpers/date_format.h"
#include "helpers/logging.h"

#include "model/json_reading.h"
#include "translations.h"

#include <QHash>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace brivane {

namespace {
struct FormatterKey {
    QString language;
    QString skeleton;
    // Part of the key because the zone is set on the formatter itself; a shared one would show
    // some dates on the wrong day.
    bool utc;
    bool operator==(const FormatterKey &) const = default;
};

size_t qHash(const FormatterKey &key, size_t seed = 0)
{
    // Has to cover the same fields as operator==, or equal keys could miss each other in the
    // cache.
    return qHashMulti(seed, key.language, key.skeleton, key.utc);
}

icu::UnicodeString toIcu(const QString &text)
{
    // Both sides hold UTF-16, so the units are copied without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Building a pattern generator loads locale data; lists format thousands of
// dates, so each (language, skeleton, zone) formatter is built once per thread.
icu::SimpleDateFormat *formatterFor(const FormatterKey &key)
{
    // Entries are never removed, so the returned raw pointers stay valid as long as the thread
    // runs, even when the hash grows.
    thread_local QHash<FormatterKey, std::shared_ptr<icu::SimpleDateFormat>> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it->get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(key.language.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // Failures are not cached; the next call with this key tries again.
    if (U_FAILURE(status))
        return nullptr;
    // For English, "yMMMd" becomes "MMM d, y".
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(key.skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter takes ownership of the zone. Other formatters keep the ICU default zone from
    // the time they were created.
    if (key.utc)
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    cache.insert(key, format);
    return format.get();
}
} // namespace

QString formatDateSkeleton(const QDateTime &dateTime, const QString &language, const QString &skeleton)
{
    // A UTC time shows its UTC calendar day; a local one its local day.
    const FormatterKey key{language.isEmpty() ? allTranslations().currentLanguage() : language, skeleton,
                           isUtc(dateTime)};
    icu::SimpleDateFormat *format = formatterFor(key);
    if (!format) {
        qCDebug(lcRecords).noquote() << "No ICU date format for" << key.language << key.skeleton;
        return dateTime.date().toString(Qt::ISODate);
    }
    icu::UnicodeString out;
    format->format(static_cast<UDate>(dateTime.toMSecsSinceEpoch()), out);
    // The length is passed because the ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString formatMinutesSeconds(qint64 seconds)
{
    // 125 gives "02:05". Minutes do not roll over into hours: 3725 gives "62:05".
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace brivane
