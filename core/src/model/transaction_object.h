#pragma once

#include "enums/income_type.h"
#include "enums/transaction_status.h"
#include "model/currency.h"
#include "model/ordered_json.h"
#include "model/project/project.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

// One money movement of a project. The price is signed: income positive,
// outcome negative.
class TransactionObject
{
public:
    std::optional<qint64> id;
    std::optional<Currency> currency;
    std::optional<double> price;
    std::optional<IncomeType> type;
    std::optional<TransactionStatus> status;
    std::optional<QDateTime> date;
    std::optional<QString> name;
    std::optional<Project> project;
    std::optional<qint64> projectId;

    [[nodiscard]] static TransactionObject fromMysqlDatabase(const QJsonObject &json);
    // Throws IncompleteRecordError without currency, status or date.
    [[nodiscard]] OrderedJsonObject toJson() const;

    // "€1500" / "-€12": whole units, sign in front; "" for an incomplete record.
    [[nodiscard]] QString getPrice() const;
    // The date with the locale skeleton "yMMMd" in the current language.
    [[nodiscard]] QString getFormattedDate() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
