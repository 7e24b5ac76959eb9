/*
 * Fills the wording of a report from the translation table and formats money, durations and dates
 * with it. current() starts from the English defaults and replaces those that have a translation,
 * so later formatting uses patterns and a locale taken from the same language. The clock functions
 * stand apart: they ignore texts and locale and give one fixed form.
 */
#include "reports/report_texts.h"

#include "helpers/date_format.h"
#include "reports/money.h"
#include "translations.h"

namespace brivane {

namespace {
// A looked-up text that starts with "** " is taken as a missing translation, so the fallback is
// kept instead.
QString tr(const char *key, const QString &fallback)
{
    const QString text = allTranslations().text(QString::fromLatin1(key));
    return text.startsWith(QLatin1String("** ")) ? fallback : text;
}
} // namespace

ReportTexts ReportTexts::current()
{
    ReportTexts t;
    t.locale = QLocale(allTranslations().currentLanguage());
    t.moneyPattern = tr("reportMoneyPattern", t.moneyPattern);
    t.hoursMinutes = tr("reportHoursMinutes", t.hoursMinutes);
    t.minutesOnly = tr("reportMinutesOnly", t.minutesOnly);
    t.title = tr("reportTitle", t.title);
    t.preparedFor = tr("reportPreparedFor", t.preparedFor);
    t.range = tr("reportRange", t.range);
    t.kind = tr("reportColumnRow", t.kind);
    t.date = tr("reportColumnDate", t.date);
    t.client = tr("reportColumnClient", t.client);
    t.project = tr("reportColumnProject", t.project);
    t.description = tr("reportColumnDescription", t.description);
    t.billable = tr("reportColumnBillable", t.billable);
    t.roundedMinutes = tr("reportColumnRoundedMinutes", t.roundedMinutes);
    t.roundedDuration = tr("reportColumnRoundedDuration", t.roundedDuration);
    t.rawMinutes = tr("reportColumnRawMinutes", t.rawMinutes);
    t.rawDuration = tr("reportColumnRawDuration", t.rawDuration);
    t.nonBillableMinutes = tr("reportColumnNonBillableMinutes", t.nonBillableMinutes);
    t.amount = tr("reportColumnAmount", t.amount);
    t.currency = tr("reportColumnCurrency", t.currency);
    t.entryRow = tr("reportRowEntry", t.entryRow);
    t.periodTotal = tr("reportRowPeriodTotal", t.periodTotal);
    t.projectTotal = tr("reportRowProjectTotal", t.projectTotal);
    t.clientTotal = tr("reportRowClientTotal", t.clientTotal);
    t.grandTotal = tr("reportRowGrandTotal", t.grandTotal);
    t.yes = tr("reportBillableYes", t.yes);
    t.no = tr("reportBillableNo", t.no);
    t.nonBillable = tr("reportNonBillable", t.nonBillable);
    t.noEntries = tr("reportNoEntries", t.noEntries);
    return t;
}

QString ReportTexts::money(qint64 minor, const ReportCurrency &currency) const
{
    // A currency without a symbol is shown by its code.
    return money::format(minor, currency.digits, currency.symbol.isEmpty() ? currency.code : currency.symbol, locale,
                         moneyPattern);
}

QString ReportTexts::duration(qint64 minutes) const
{
    // With the default patterns 59 gives "59 min", 60 already gives "1 h 0 min", and 254 gives "4
    // h 14 min".
    if (minutes < 60)
        return QString(minutesOnly).arg(locale.toString(minutes));
    return QString(hoursMinutes).arg(locale.toString(minutes / 60), QString::number(minutes % 60));
}

QString ReportTexts::dateText(const QDate &date) const
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString ReportTexts::rangeText(const QDate &from, const QDate &to) const
{
    const auto day = [this](const QDate &d) {
        // Noon keeps the date clear of midnight, which some time zones skip when daylight saving
        // starts.
        return formatDateSkeleton(QDateTime(d, QTime(12, 0)), QLocale::languageToCode(locale.language()));
    };
    if (from == to)
        return day(from);
    return QString(range).arg(day(from), day(to));
}

QString clockMinutes(qint64 minutes)
{
    // The remainder is padded to two digits, so 5 gives "0:05" and 65 gives "1:05".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString clockSeconds(qint64 seconds)
{
    // For 15249 the parts are 15249 / 3600 = 4, 254 % 60 = 14 and 15249 % 60 = 9, giving
    // "4:14:09". Hours are not wrapped at 24.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace brivane
