#include "global_components/form_key.h"

#include <QDebug>
#include <QMetaObject>
#include <QVariant>

namespace brivane {

FormKey::FormKey(QObject *parent)
    : QObject(parent)
{
}

void FormKey::registerField(QObject *field)
{
    if (field && !m_fields.contains(field))
        m_fields.append(field);
}

void FormKey::unregisterField(QObject *field)
{
    m_fields.removeAll(field);
}

bool FormKey::validate()
{
    bool ok = true;
    for (const auto &field : std::as_const(m_fields)) {
        if (!field)
            continue;
        QVariant valid;
        // Every field runs, so each shows its own message at once.
        if (!QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, valid))) {
            qWarning() << "form field without validate():" << field;
            continue;
        }
        ok = valid.toBool() && ok;
    }
    return ok;
}

void FormKey::setAutovalidate(bool on)
{
    if (on == m_autovalidate)
        return;
    m_autovalidate = on;
    Q_EMIT autovalidateChanged();
}

int FormKey::fieldCount() const
{
    int n = 0;
    for (const auto &f : m_fields)
        n += f ? 1 : 0;
    return n;
}

} // namespace brivane
