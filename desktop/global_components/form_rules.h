#pragma once

#include "app_export.h"
#include "global_components/form_key.h"
#include "services/api_result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace brivane::form_rules {

// The service's limits, in characters, so that a form refuses what the
// service would refuse before anything is sent.
inline constexpr int kNameMax = 200;   // client and project names, transaction titles
inline constexpr int kNoteMax = 10000; // private notes
inline constexpr int kEmailMax = 254;
inline constexpr int kPhoneMax = 100;

// "" when the text has at most `max` characters, else the message.
[[nodiscard]] BRIVANE_APP_EXPORT QString tooLong(const QString &text, int max);

// A text field: required or not (spaces alone count as empty), at most
// `max` characters, and when given at least `min`.
[[nodiscard]] BRIVANE_APP_EXPORT FormKey::TextRule text(int max, bool required = false, int min = 0);

// What a money field may hold besides a number in the interface language's
// form: an hourly rate or a budget may be 0, a transaction's amount may not;
// neither may carry a sign.
enum class Amount {
    ZeroAllowed, // rates and budgets; an empty field sets nothing
    AboveZero,   // a transaction's amount; required
};
[[nodiscard]] BRIVANE_APP_EXPORT FormKey::TextRule amount(Amount kind);

// "" when the start is not after the end (or either is missing).
[[nodiscard]] BRIVANE_APP_EXPORT QString dateOrder(const std::optional<QDateTime> &start,
                                                    const std::optional<QDateTime> &end);

// What a form says when its save did not reach the store.
[[nodiscard]] BRIVANE_APP_EXPORT QString saveFailure(const ApiError &error);

} // namespace brivane::form_rules

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The same limits for the fields' own input caps (`FormLimits.name`, ...).
class BRIVANE_APP_EXPORT FormLimits : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int name READ name CONSTANT)
    Q_PROPERTY(int note READ note CONSTANT)
    Q_PROPERTY(int email READ email CONSTANT)
    Q_PROPERTY(int phone READ phone CONSTANT)

public:
    explicit FormLimits(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    [[nodiscard]] static int name() { return form_rules::kNameMax; }
    [[nodiscard]] static int note() { return form_rules::kNoteMax; }
    [[nodiscard]] static int email() { return form_rules::kEmailMax; }
    [[nodiscard]] static int phone() { return form_rules::kPhoneMax; }
};

} // namespace brivane
