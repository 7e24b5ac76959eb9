/*
 * Converts the enums to and from the service's text, to a debug form and, for a transaction
 * status, to display text. Reading compares exactly, case included, and cannot fail: unknown text
 * becomes a default value. Writing such a value back therefore sends the default's text, so "paid"
 * reads as pending and is written as "Pending".
 */
#include "enums/income_type.h"
#include "enums/project_status.h"
#include "enums/transaction_status.h"

#include "translations.h"

namespace brivane {

ProjectStatus projectStatusFromJson(const QString &text)
{
    return text == QLatin1String("Passive") ? ProjectStatus::passive : ProjectStatus::active;
}

QString projectStatusToJson(ProjectStatus status)
{
    return status == ProjectStatus::passive ? QStringLiteral("Passive") : QStringLiteral("Active");
}

QString toString(ProjectStatus status)
{
    // Not for the service: projectStatusFromJson() does not know this form and would read
    // "ProjectStatus.passive" as active.
    return status == ProjectStatus::passive ? QStringLiteral("ProjectStatus.passive")
                                            : QStringLiteral("ProjectStatus.active");
}

IncomeType incomeTypeFromJson(const QString &text)
{
    // Lower case here, unlike the status texts: "Outcome" would read as income.
    return text == QLatin1String("outcome") ? IncomeType::outcome : IncomeType::income;
}

QString toString(IncomeType type)
{
    return type == IncomeType::outcome ? QStringLiteral("IncomeType.outcome") : QStringLiteral("IncomeType.income");
}

TransactionStatus transactionStatusFromJson(const QString &text)
{
    if (text == QLatin1String("Paid"))
        return TransactionStatus::paid;
    if (text == QLatin1String("Canceled"))
        return TransactionStatus::canceled;
    return TransactionStatus::pending;
}

QString transactionStatusToJson(TransactionStatus status)
{
    // Without a default label, compilers that check switches can point here when a status is
    // added. The return below serves pending and any value outside the enum.
    switch (status) {
    case TransactionStatus::paid:
        return QStringLiteral("Paid");
    case TransactionStatus::canceled:
        return QStringLiteral("Canceled");
    case TransactionStatus::pending:
        break;
    }
    return QStringLiteral("Pending");
}

QString toString(TransactionStatus status)
{
    switch (status) {
    case TransactionStatus::paid:
        return QStringLiteral("TransactionStatus.paid");
    case TransactionStatus::canceled:
        return QStringLiteral("TransactionStatus.canceled");
    case TransactionStatus::pending:
        break;
    }
    return QStringLiteral("TransactionStatus.pending");
}

QString translation(std::optional<TransactionStatus> status)
{
    if (!status)
        return {};
    // The text is looked up on each call and not kept, so a view must read the role again after a
    // language change.
    switch (*status) {
    case TransactionStatus::paid:
        return allTranslations().text(QStringLiteral("paid"));
    case TransactionStatus::canceled:
        return allTranslations().text(QStringLiteral("canceled"));
    case TransactionStatus::pending:
        break;
    }
    return allTranslations().text(QStringLiteral("pending"));
}

} // namespace brivane
