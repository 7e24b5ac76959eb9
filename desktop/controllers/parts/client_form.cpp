/*
 * Holds the text inputs of a client form and moves values between them and a Client record. fill
 * loads a record, differsFrom detects edits against one, and writeInto copies the typed text back.
 * The create and edit keys check the same inputs under the same rules.
 */
#include "controllers/parts/client_form.h"

#include "global_components/form_rules.h"

namespace brivane {

ClientForm::ClientForm(QObject *parent)
    : QObject(parent)
    , m_name(new TextInputController(this))
    , m_notes(new TextInputController(this))
    , m_phone(new TextInputController(this))
    , m_email(new TextInputController(this))
    , m_createKey(new FormKey(this))
    , m_editKey(new FormKey(this))
{
    // The service's limits, checked before anything is sent.
    for (FormKey *form : {m_createKey, m_editKey}) {
        // Name is the one field whose rule is built with the extra true argument; the others pass
        // just their maximum.
        form->addField(m_name, form_rules::text(form_rules::kNameMax, true));
        form->addField(m_phone, form_rules::text(form_rules::kPhoneMax));
        form->addField(m_email, form_rules::text(form_rules::kEmailMax));
        form->addField(m_notes, form_rules::text(form_rules::kNoteMax));
    }
}

void ClientForm::clear()
{
    m_name->clear();
    m_notes->clear();
    m_phone->clear();
    m_email->clear();
}

void ClientForm::fill(const Client &client)
{
    m_name->setText(client.name.value_or(QString()));
    m_notes->setText(client.privateNote.value_or(QString()));
    m_phone->setText(client.phone.value_or(QString()));
    m_email->setText(client.email.value_or(QString()));
}

void ClientForm::writeInto(Client &client) const
{
    // A blank input is stored as an empty string, so a field that was unset before holds a value
    // afterwards.
    client.name = m_name->text();
    client.phone = m_phone->text();
    client.email = m_email->text();
    client.privateNote = m_notes->text();
}

bool ClientForm::differsFrom(const Client &c) const
{
    // An unset field counts as empty text, matching what fill shows, so a freshly filled form
    // isn't reported as changed merely because the record lacks a phone.
    return m_name->text() != c.name.value_or(QString()) || m_phone->text() != c.phone.value_or(QString())
           || m_email->text() != c.email.value_or(QString()) || m_notes->text() != c.privateNote.value_or(QString());
}

} // namespace brivane
