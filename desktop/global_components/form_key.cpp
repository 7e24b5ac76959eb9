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
    connect(input, &FormInput::edited, this, [this, entry] {
        if (m_autovalidate)
            check(entry);
    });
}

void FormKey::addField(TextInputController *input, TextRule rule)
{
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
        const bool chosen = value.isValid() && !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
        return chosen ? QString() : requiredMessage();
    };
}

bool FormKey::check(const Entry &entry)
{
    if (!entry.input)
        return true;
    const QString message = entry.rule ? entry.rule(entry.input->formValue()) : QString();
    entry.input->setErrorText(message);
    return message.isEmpty();
}

bool FormKey::validate()
{
    bool ok = true;
    // Every input is checked, so each shows its own message at once.
    for (const Entry &entry : std::as_const(m_entries))
        ok = check(entry) && ok;
    return ok;
}

void FormKey::clearErrors()
{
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

int FormKey::fieldCount() const
{
    int n = 0;
    for (const Entry &entry : m_entries)
        n += entry.input ? 1 : 0;
    return n;
}

} // namespace brivane
