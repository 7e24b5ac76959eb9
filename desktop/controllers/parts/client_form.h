#pragma once

#include "app_export.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/project/client.h"
#include "services/api.h"

#include <QObject>

namespace brivane {

// One open client form (create or edit): its four inputs and the rules
// checked before anything is sent. The client page makes one when a form
// screen opens and drops it when that screen closes, so nothing typed in
// one form is found in the next.
class BRIVANE_APP_EXPORT ClientForm : public QObject
{
    Q_OBJECT

public:
    explicit ClientForm(QObject *parent = nullptr);

    [[nodiscard]] TextInputController *name() const { return m_name; }
    [[nodiscard]] TextInputController *notes() const { return m_notes; }
    [[nodiscard]] TextInputController *phone() const { return m_phone; }
    [[nodiscard]] TextInputController *email() const { return m_email; }
    [[nodiscard]] FormKey *createKey() const { return m_createKey; }
    [[nodiscard]] FormKey *editKey() const { return m_editKey; }

    void clear();
    void fill(const Client &client);
    // What is typed, written over `client`'s fields.
    void writeInto(Client &client) const;
    // Whether the inputs differ from `client`.
    [[nodiscard]] bool differsFrom(const Client &client) const;

private:
    TextInputController *m_name;
    TextInputController *m_notes;
    TextInputController *m_phone;
    TextInputController *m_email;
    FormKey *m_createKey;
    FormKey *m_editKey;
};

} // namespace brivane
