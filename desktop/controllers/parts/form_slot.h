#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace brivane {

// The one form a page has open. A form screen opens it when it is made
// and closes it when it goes (both by its route's key, so a screen that
// goes after the next one opened does not close the newer form); opening
// always starts a new form object, and closing deletes it. Code that
// reaches the inputs with no form screen open (a test driving the page)
// gets a form made on the spot, which the next open or close replaces.
template <typename Form>
class FormSlot
{
public:
    // `made` wires every new form to the page; `changed` is called when a
    // form screen opens a new form (not for a form made on the spot: that
    // is read while nothing is bound to one).
    FormSlot(QObject *owner, std::function<void(Form *)> made, std::function<void()> changed)
        : m_owner(owner)
        , m_made(std::move(made))
        , m_changed(std::move(changed))
    {
    }

    [[nodiscard]] Form *get()
    {
        if (!m_form)
            make();
        return m_form;
    }
    [[nodiscard]] Form *current() const { return m_form; }

    Form *open(quint64 routeKey)
    {
        drop();
        make();
        m_key = routeKey;
        m_changed();
        return m_form;
    }

    void close(quint64 routeKey)
    {
        if (m_form && m_key == routeKey)
            drop();
    }

    // Whatever form is there goes (a new session).
    void drop()
    {
        if (m_form)
            m_form->deleteLater();
        m_form = nullptr;
        m_key = 0;
    }

private:
    void make()
    {
        m_form = new Form(m_owner);
        m_made(m_form);
    }

    QObject *m_owner;
    std::function<void(Form *)> m_made;
    std::function<void()> m_changed;
    QPointer<Form> m_form;
    quint64 m_key = 0;
};

} // namespace brivane
