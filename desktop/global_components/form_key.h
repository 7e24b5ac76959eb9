#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// Names one form so a controller can ask it to validate. The fields of the
// form shown on screen register themselves; validate() runs every field's
// validator, shows the messages under the fields and says whether all pass.
class FormKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    // Validate on every change of a field instead of only on request.
    Q_PROPERTY(bool autovalidate READ autovalidate WRITE setAutovalidate NOTIFY autovalidateChanged)

public:
    explicit FormKey(QObject *parent = nullptr);

    // A field is any object with an invokable `bool validate()`.
    Q_INVOKABLE void registerField(QObject *field);
    Q_INVOKABLE void unregisterField(QObject *field);
    // True when every registered field is valid; with no form on screen there
    // is nothing to object to.
    Q_INVOKABLE bool validate();

    [[nodiscard]] bool autovalidate() const { return m_autovalidate; }
    void setAutovalidate(bool on);
    [[nodiscard]] int fieldCount() const;

Q_SIGNALS:
    void autovalidateChanged();

private:
    QList<QPointer<QObject>> m_fields;
    bool m_autovalidate = false;
};

} // namespace brivane
