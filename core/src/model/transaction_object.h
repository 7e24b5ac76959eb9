#pragma once

#include "enums/income_type.h"
#include "enums/transaction_status.h"
#include "model/currency.h"
#include "model/ordered_json.h"
#include "model/project/project.h"
#include "model/shared_optional.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

class JsonObjectRef;

// One money movement of a project. The price is signed: income positive,
// outcome negative. The currency and the project are held shared (see
// SharedOptional): a long list repeats them in nearly every record.
class TransactionObject
{
public:
    std::optional<qint64> id;
    SharedOptional<Currency> currency;
    std::optional<double> price;
    std::optional<IncomeType> type;
    std::optional<TransactionStatus> status;
    std::optional<QDateTime> date;
    std::optional<QString> name;
    SharedOptional<Project> project;
    std::optional<qint64> projectId;

    [[nodiscard]] static TransactionObject fromMysqlDatabase(const QJsonObject &json);
    // The same from an object of a list answer read in place (see flat_json.h).
    [[nodiscard]] static TransactionObject fromMysqlDatabase(const JsonObjectRef &json);
    // Throws IncompleteRecordError without currency, status or date.
    [[nodiscard]] OrderedJsonObject toJson() const;

    // "€1500" / "-€12": whole units, sign in front; "" for an incomplete record.
    [[nodiscard]] QString getPrice() const;
    // The date with the locale skeleton "yMMMd" in the current language.
    [[nodiscard]] QString getFormattedDate() const;
    [[nodiscard]] QString toString() const;
};

} // namespace brivane
