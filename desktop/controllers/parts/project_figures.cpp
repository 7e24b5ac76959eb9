/*
 * Turns a project's logged time into the texts its page shows. The seconds of its logs are summed
 * and converted to hours, from which either the money earned or the rate a fixed budget comes to
 * is worked out. A missing project or log controller gives empty or zero figures.
 */
#include "controllers/parts/project_figures.h"

#include "data_controllers/log_controller.h"

#include <chrono>

namespace brivane {

namespace {
// A sum of money as the cards show it: the symbol, then two decimals.
QString money(const std::optional<QString> &symbol, double amount)
{
    return symbol.value_or(QString()) + QString::number(amount, 'f', 2);
}

qint64 loggedSeconds(const LogController *logs, const Project &project)
{
    qint64 seconds = 0;
    for (const auto &log : logs->getLogsByProject(project))
        seconds += log->second.value_or(0);
    return seconds;
}
} // namespace

QVariantMap projectFigures(const LogController *logs, const Project *project)
{
    if (!project)
        return {};
    const Project &p = *project;
    const qint64 seconds = logs ? loggedSeconds(logs, p) : 0;
    // Kept unrounded for the money: 4000 seconds show as "1.1" hours, but at a rate of 90 they
    // earn 100.00, not 99.00.
    const double hours = static_cast<double>(seconds) / 3600.0;
    QVariantMap out{{QStringLiteral("hoursText"), QString::number(hours, 'f', 1)}};
    // A rate takes precedence over a budget; with neither, the map holds only hoursText.
    if (p.hourlyRate) {
        out.insert(QStringLiteral("amountLabelKey"), QStringLiteral("earnedAtRate"));
        out.insert(QStringLiteral("amountText"), money(p.currencySymbol, *p.hourlyRate * hours));
    } else if (p.totalBudget) {
        // Budget over hours: nothing to divide by before the first log.
        out.insert(QStringLiteral("amountLabelKey"), QStringLiteral("effectiveHourlyRate"));
        // Tests the seconds, not the rounded text: one minute shows as "0.0" hours yet still gives
        // a rate.
        out.insert(QStringLiteral("amountText"),
                   seconds > 0 ? money(p.currencySymbol, *p.totalBudget / hours) : QStringLiteral("-"));
    }
    return out;
}

QString projectTotalMinutes(const LogController *logs, const Project *project)
{
    return logs && project ? logs->getTotalMin(*project) : QString();
}

QString projectLast7DaysMinutes(const LogController *logs, const Project *project)
{
    // 604800 seconds are 7 times 86400.
    return logs && project ? logs->getTotalMin(*project, std::chrono::seconds(604800)) : QString();
}

} // namespace brivane
