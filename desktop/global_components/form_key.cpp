/*
 * Keeps a form's inputs with their rules in the order they were added, and runs each rule against
 * the input's current value. An empty message means the rule passed, and check() writes the
 * message to the input either way, so a corrected value clears its old error. The starting values
 * saved by markClean() are matched to inputs by position, so it belongs after the inputs are added
 * and filled.
 */
#include "global_components/form_key.h"

#include "global_components/text_input_controller.h"
#include "translations.h"

namespace brivane {

FormKey::FormKey(QObject *parent)
    : QObject(parent)
{
}

void FormKey::add(FormInput *input, ValueRule rule)
{
    if (!input)
        return;
    m_entries.append(Entry{input, std::move(rule)});
    const Entry entry = m_entries.constLast();
    // The entry is captured by value, so the handler does not depend on the list's storage, which
    // may move as more inputs are added. The flag is read at each edit, so switching autovalidate
    // also affects inputs added earlier.
    connect(input, &FormInput::edited, this, [this, entry] {
        if (m_autovalidate)
            check(entry);
    });
}

void FormKey::addField(TextInputController *input, TextRule rule)
{
    // Adapts a text rule to the general form; an empty std::function accepts every value instead
    // of throwing when called.
    add(input, [rule = std::move(rule)](const QVariant &value) { return rule ? rule(value.toString()) : QString(); });
}

void FormKey::addChoice(ChoiceInputController *input, ValueRule rule)
{
    add(input, std::move(rule));
}

QString FormKey::requiredMessage()
{
    return allTranslations().text(QStringLiteral("fieldIsRequired"));
}

FormKey::ValueRule FormKey::required()
{
    return [](const QVariant &value) {
        // An empty string counts as not chosen, but 0 or false is a valid choice.
        const bool chosen = value.isValid() && !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
        return chosen ? QString() : requiredMessage();
    };
}

bool FormKey::check(const Entry &entry)
{
    // The QPointer is null once the input is destroyed; such an entry passes, so it cannot block
    // the form.
    if (!entry.input)
        return true;
    const QString message = entry.rule ? entry.rule(entry.input->formValue()) : QString();
    entry.input->setErrorText(message);
    return message.isEmpty();
}

bool FormKey::validate()
{
    // check() stands to the left of && in the loop, otherwise the first failure would
    // short-circuit the remaining checks.
    bool ok = true;
    // Every input is checked, so each shows its own message at once.
    for (const Entry &entry : std::as_const(m_entries))
        ok = check(entry) && ok;
    return ok;
}

void FormKey::clearErrors()
{
    setSaveError(QString());
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.input)
            entry.input->setErrorText(QString());
    }
}

void FormKey::setAutovalidate(bool on)
{
    if (on == m_autovalidate)
        return;
    m_autovalidate = on;
    Q_EMIT autovalidateChanged();
}

void FormKey::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FormKey::setSaveError(const QString &message)
{
    if (message == m_saveError)
        return;
    m_saveError = message;
    Q_EMIT saveErrorChanged();
}

void FormKey::markClean()
{
    m_clean.clear();
    // A destroyed input still adds a placeholder, which keeps the indexes of both lists aligned.
    for (const Entry &entry : std::as_const(m_entries))
        m_clean.append(entry.input ? entry.input->formValue() : QVariant());
}

bool FormKey::hasChanges() const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QVariant now = m_entries[i].input ? m_entries[i].input->formValue() : QVariant();
        // value(i) gives an invalid QVariant past the end of the list, so before markClean() any
        // input with non-empty text counts as changed.
        const QVariant then = m_clean.value(i);
        // An empty text and no text at all are the same to the user.
        const bool bothEmpty = (!now.isValid() || now.toString().isEmpty()) && (!then.isValid() || then.toString().isEmpty());
        if (!bothEmpty && now != then)
            return true;
    }
    return false;
}

int FormKey::fieldCount() const
{
    int n = 0;
    for (const Entry &entry : m_entries)
        n += entry.input ? 1 : 0;
    return n;
}

} // namespace brivane
