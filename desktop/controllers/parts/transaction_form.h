#pragma once

#include "app_export.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/currency.h"
#include "model/transaction_object.h"
#include "services/index.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace brivane {

class CurrencyController;

// One open transaction form: its inputs (the drop-downs' and the date
// picker's choices included, so what it saves is what it shows), the rules
// that check them, and the transaction it edits. It exists while its screen
// does: a form that opens starts from a new one, so nothing an unsaved edit
// left behind is saved with the next transaction.
class BRIVANE_APP_EXPORT TransactionFormPart : public QObject
{
    Q_OBJECT

public:
    // A create form: every value empty, the currency the first listed.
    TransactionFormPart(CurrencyController *currencies, QObject *parent);

    [[nodiscard]] TextInputController *name() const { return m_name; }
    [[nodiscard]] TextInputController *price() const { return m_price; }
    [[nodiscard]] ChoiceInputController *currencyChoice() const { return m_currencyChoice; }
    [[nodiscard]] ChoiceInputController *typeChoice() const { return m_typeChoice; }
    [[nodiscard]] ChoiceInputController *statusChoice() const { return m_statusChoice; }
    [[nodiscard]] ChoiceInputController *projectChoice() const { return m_projectChoice; }
    [[nodiscard]] ChoiceInputController *dateChoice() const { return m_dateChoice; }
    [[nodiscard]] FormKey *key() const { return m_key; }

    // The transaction an edit form edits (null for a create form).
    [[nodiscard]] RecordPtr<TransactionObject> target() const { return m_target; }
    // Loads the transaction into the values; the form starts clean.
    void edit(RecordPtr<TransactionObject> target);
    // After a save: the stored copy is what the form now edits.
    void stored(RecordPtr<TransactionObject> copy);

    [[nodiscard]] std::optional<QDateTime> selectedDate() const;
    [[nodiscard]] std::optional<qint64> selectedProjectId() const;
    [[nodiscard]] std::optional<Currency> selectedCurrency() const { return m_selectedCurrency; }
    // "Pending" and "Income" while nothing is chosen.
    [[nodiscard]] QString selectedStatus() const;
    [[nodiscard]] QString selectedType() const;
    // The currency list entry with this id; unknown ids change nothing.
    void selectCurrencyId(qint64 id);
    void selectCurrency(std::optional<Currency> currency);
    // The first listed currency, the one a new transaction is in.
    void selectFirstCurrency();

    // The price as the form's rule reads it; sets its message when it is no
    // amount, whoever starts the save.
    [[nodiscard]] bool amountAccepted() const;
    // The values as a transaction, with the sign rule: incomes are stored
    // positive, outcomes negative; the form shows amounts without sign.
    void writeInto(TransactionObject &transaction) const;

    // The price input as a number in the interface language's form;
    // nothing when it is no such number.
    [[nodiscard]] static std::optional<double> readPrice(const QString &text);
    // "Pending" -> "Pending", "PAID" -> "Paid".
    [[nodiscard]] static QString capitalised(const QString &text);

Q_SIGNALS:
    // A value the page's properties read changed.
    void changed();

private:
    [[nodiscard]] const RecordList<Currency> &currencies() const;

    CurrencyController *m_currencies;
    TextInputController *m_name;
    TextInputController *m_price;
    ChoiceInputController *m_currencyChoice;
    ChoiceInputController *m_typeChoice;
    ChoiceInputController *m_statusChoice;
    ChoiceInputController *m_projectChoice;
    ChoiceInputController *m_dateChoice;
    FormKey *m_key;
    std::optional<Currency> m_selectedCurrency;
    RecordPtr<TransactionObject> m_target;
};

} // namespace brivane
