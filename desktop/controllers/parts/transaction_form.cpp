/*
 * Keeps the inputs of one transaction and carries them to and from a TransactionObject, storing
 * outcomes as negative prices while showing them without sign. edit loads a record into the
 * controls, amountAccepted checks the price, writeInto fills the record to save, and stored makes
 * the saved copy the new clean state. The picker holds a currency's id and m_selectedCurrency the
 * full record; picking one and setting one in code both pass through selectCurrency, which sets
 * the two together and emits changed.
 */
#include "controllers/parts/transaction_form.h"

#include "data_controllers/currency_controller.h"
#include "global_components/form_rules.h"
#include "helpers/locale_number.h"

#include <cmath>

namespace brivane {

namespace {
// It lives as long as the program, so currencies() can return a reference even when there is no
// currency controller.
const RecordList<Currency> kNoCurrencies;
} // namespace

TransactionFormPart::TransactionFormPart(CurrencyController *currencies, QObject *parent)
    : QObject(parent)
    , m_currencies(currencies)
    , m_name(new TextInputController(this))
    , m_price(new TextInputController(this))
    , m_currencyChoice(new ChoiceInputController(this))
    , m_typeChoice(new ChoiceInputController(this))
    , m_statusChoice(new ChoiceInputController(this))
    , m_projectChoice(new ChoiceInputController(this))
    , m_dateChoice(new ChoiceInputController(this))
    , m_key(new FormKey(this))
{
    // A title of 3 to 200 characters (the service's limit); an amount in
    // the interface language's form, above 0 and without a sign: the type
    // says which way the money goes. The date is optional (a save without
    // one is dated when it is made).
    m_key->addField(m_name, form_rules::text(form_rules::kNameMax, true, 3));
    m_key->addField(m_price, form_rules::amount(form_rules::Amount::AboveZero));
    m_key->addChoice(m_currencyChoice, FormKey::required());
    m_key->addChoice(m_typeChoice, FormKey::required());
    m_key->addChoice(m_statusChoice, FormKey::required());
    m_key->addChoice(m_projectChoice, FormKey::required());
    m_key->addChoice(m_dateChoice, {});
    // The currency choice is left out because its own handler below reaches changed through
    // selectCurrency.
    for (ChoiceInputController *choice : {m_typeChoice, m_statusChoice, m_projectChoice, m_dateChoice})
        connect(choice, &ChoiceInputController::valueChanged, this, &TransactionFormPart::changed);
    // A currency picked in the drop-down is the currency saved.
    connect(m_currencyChoice, &ChoiceInputController::valueChanged, this, [this] {
        if (!m_currencyChoice->hasValue())
            return;
        const qint64 id = m_currencyChoice->value().toLongLong();
        // Ends the round trip: selectCurrency sets the choice, whose signal comes back here. It
        // assigns m_selectedCurrency before it touches the choice, so the ids already match and
        // nothing is selected twice.
        if (m_selectedCurrency && m_selectedCurrency->id == id)
            return;
        selectCurrencyId(id);
    });
    selectFirstCurrency();
}

const RecordList<Currency> &TransactionFormPart::currencies() const
{
    return m_currencies ? m_currencies->currencies() : kNoCurrencies;
}

QString TransactionFormPart::capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

std::optional<double> TransactionFormPart::readPrice(const QString &text)
{
    return LocaleNumber::read(text).value;
}

void TransactionFormPart::edit(RecordPtr<TransactionObject> target)
{
    m_target = std::move(target);
    // A null target leaves the controls as they are and the form remains a create form.
    if (!m_target)
        return;
    const TransactionObject &t = *m_target;
    m_name->setText(t.name.value_or(QString()));
    if (t.date)
        m_dateChoice->setValue(*t.date);
    if (t.projectId)
        m_projectChoice->setValue(QVariant::fromValue(*t.projectId));
    if (t.status)
        m_statusChoice->setValue(capitalised(transactionStatusToJson(*t.status)));
    // Only the part after the last dot counts: a text such as "IncomeType.outcome" gives "outcome"
    // and then "Outcome", the spelling writeInto compares with. A text without a dot is taken
    // whole.
    if (t.type)
        m_typeChoice->setValue(capitalised(toString(*t.type).section(QLatin1Char('.'), -1)));
    // Shown without sign, in the interface language's form.
    m_price->setText(t.price ? LocaleNumber::write(std::fabs(*t.price)) : QString());
    if (t.currency && t.currency->id)
        selectCurrencyId(*t.currency->id);
    // Marked clean after the last setter, so that loading the record does not count as an edit by
    // the user.
    m_key->markClean();
    Q_EMIT changed();
}

void TransactionFormPart::stored(RecordPtr<TransactionObject> copy)
{
    // The controls are not set again, since they already show what was saved; what changes is the
    // record edited and the state that changes are measured against.
    m_target = std::move(copy);
    m_key->markClean();
}

std::optional<QDateTime> TransactionFormPart::selectedDate() const
{
    if (!m_dateChoice->hasValue())
        return std::nullopt;
    return m_dateChoice->value().toDateTime();
}

std::optional<qint64> TransactionFormPart::selectedProjectId() const
{
    if (!m_projectChoice->hasValue())
        return std::nullopt;
    return m_projectChoice->value().toLongLong();
}

QString TransactionFormPart::selectedStatus() const
{
    return m_statusChoice->hasValue() ? m_statusChoice->value().toString() : QStringLiteral("Pending");
}

QString TransactionFormPart::selectedType() const
{
    return m_typeChoice->hasValue() ? m_typeChoice->value().toString() : QStringLiteral("Income");
}

void TransactionFormPart::selectCurrencyId(qint64 id)
{
    for (const auto &currency : currencies()) {
        // List entries can be null and are passed over; should two share an id, the first one is
        // taken.
        if (currency && currency->id == id) {
            selectCurrency(*currency);
            return;
        }
    }
}

void TransactionFormPart::selectCurrency(std::optional<Currency> currency)
{
    m_selectedCurrency = std::move(currency);
    if (m_selectedCurrency && m_selectedCurrency->id)
        m_currencyChoice->setValue(QVariant::fromValue(*m_selectedCurrency->id));
    else
        m_currencyChoice->clear();
    Q_EMIT changed();
}

void TransactionFormPart::selectFirstCurrency()
{
    const auto &list = currencies();
    // An empty list, or a null first entry, selects no currency and clears the choice, which the
    // required rule then reports.
    selectCurrency(!list.empty() && list.front() ? std::optional<Currency>(*list.front()) : std::nullopt);
}

bool TransactionFormPart::amountAccepted() const
{
    const QString message = form_rules::amount(form_rules::Amount::AboveZero)(m_price->text());
    m_price->setErrorText(message);
    return message.isEmpty();
}

// The form's rule has refused a typed sign.
void TransactionFormPart::writeInto(TransactionObject &transaction) const
{
    // amountAccepted has to have passed before this runs, because a price that cannot be read is
    // written as 0.
    const double amount = readPrice(m_price->text()).value_or(0.0);
    const bool outcome = selectedType() == QLatin1String("Outcome");
    transaction.name = m_name->text();
    transaction.type = outcome ? IncomeType::outcome : IncomeType::income;
    // 12.5 typed under Outcome is stored as -12.5. edit shows it as 12.5 again through fabs, so
    // saving once more gives -12.5 and the sign does not flip.
    transaction.price = outcome ? -amount : amount;
    transaction.projectId = selectedProjectId();
    transaction.status = transactionStatusFromJson(selectedStatus());
    // Without a picked date the moment of this call is used, so two saves of an undated form get
    // different dates.
    transaction.date = selectedDate().value_or(QDateTime::currentDateTime());
    // Fields not written here, such as the id, keep what the given object holds, so a copy of an
    // existing transaction can be passed in as well as a new one.
    transaction.currency = m_selectedCurrency;
}

} // namespace brivane
