// Differential: arbitrary bytes as a list answer, read in place
// (readRecordList) and through QJsonDocument + fromMysqlDatabase. Both must
// refuse the same answers and read the same records from the others; any
// difference aborts.
#include "model/log_object.h"
#include "model/transaction_object.h"
#include "services/api.h"
#include "services/list_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace brivane;

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// The text forms must keep different values apart. An absent value prints as bare null while a
// string is quoted, so a missing name and the name "null" do not compare equal.
template <typename V>
QString text(const std::optional<V> &value)
{
    if (!value)
        return QStringLiteral("null");
    // Dates carry milliseconds and their time spec, so the same clock reading in UTC and in local
    // time differs. Seventeen significant digits are enough to tell two different finite doubles
    // apart.
    if constexpr (std::is_same_v<V, QString>)
        return QLatin1Char('"') + *value + QLatin1Char('"');
    else if constexpr (std::is_same_v<V, QDateTime>)
        return value->toString(Qt::ISODateWithMs) + QString::number(value->timeSpec());
    else if constexpr (std::is_enum_v<V>)
        return QString::number(int(*value));
    else
        return QString::number(*value, 'g', 17);
}

QString describe(const TransactionObject &t)
{
    QStringList parts{text(t.id), text(t.name), text(t.price), text(t.type), text(t.status), text(t.date),
                      text(t.projectId)};
    // A missing currency or project adds no parts, while one whose fields are all empty adds a
    // null for each. A description therefore joins 7 parts, plus 4 with a currency and 12 with a
    // project.
    if (t.currency)
        parts << text(t.currency->id) << text(t.currency->name) << text(t.currency->code) << text(t.currency->symbols);
    if (t.project)
        parts << text(t.project->id) << text(t.project->name) << text(t.project->clientId)
              << text(t.project->clientName) << text(t.project->startDate) << text(t.project->endDate)
              << text(t.project->hourlyRate) << text(t.project->totalBudget) << text(t.project->currency)
              << text(t.project->currencySymbol) << text(t.project->privateNote) << text(t.project->status);
    return parts.join(QLatin1Char('|'));
}

QString describe(const LogObject &l)
{
    return QStringList{text(l.id), text(l.projectId), text(l.second), text(l.date), text(l.title)}.join(
        QLatin1Char('|'));
}

// An empty optional means the answer was refused; {"data":[]} is accepted and yields an engaged,
// empty list. The two outcomes must stay distinct for compare().
template <typename T>
std::optional<QStringList> reference(const QByteArray &answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &element : data.toArray()) {
        // One element that is not an object refuses the whole answer, even after earlier records
        // were read.
        if (!element.isObject())
            return std::nullopt;
        out << describe(T::fromMysqlDatabase(element.toObject()));
    }
    return out;
}

template <typename T>
std::optional<QStringList> inPlace(const QByteArray &answer)
{
    // ApiFault alone counts as a refusal. Another exception type leaves this function and ends the
    // run as a finding. The content type is fixed, so the outcome depends on the bytes.
    try {
        QStringList out;
        for (const auto &record : readRecordList<T>(answer, QByteArrayLiteral("application/json; charset=utf-8")))
            out << describe(*record);
        return out;
    } catch (const ApiFault &) {
        return std::nullopt;
    }
}

template <typename T>
void compare(const QByteArray &answer)
{
    // Equal means both refused, or both read the same descriptions in the same order.
    if (reference<T>(answer) != inPlace<T>(answer))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler(silence);
        return true;
    }();
    (void)quiet;
    const QByteArray answer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    compare<TransactionObject>(answer);
    compare<LogObject>(answer);
    return 0;
}
