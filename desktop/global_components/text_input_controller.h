#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// One input of a form as its controller sees it: the value and the message
// its form's rule gave it. Page controllers own these, so what was typed
// outlives the screen that showed it; the QML field edits the value and
// shows the message, it never decides it.
class FormInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QString errorText() const { return m_errorText; }
    void setErrorText(const QString &message)
    {
        if (message == m_errorText)
            return;
        m_errorText = message;
        Q_EMIT errorTextChanged();
    }
    // What the form's rule looks at.
    [[nodiscard]] virtual QVariant formValue() const = 0;

Q_SIGNALS:
    void errorTextChanged();
    // The user (or the controller) changed the value.
    void edited();

private:
    QString m_errorText;
};

// The text behind one input field.
class TextInputController : public FormInput
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit TextInputController(QObject *parent = nullptr)
        : FormInput(parent)
    {
    }

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
        Q_EMIT edited();
    }
    Q_INVOKABLE void clear() { setText(QString()); }
    [[nodiscard]] QVariant formValue() const override { return m_text; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};

// The choice behind one drop-down (or any picker): an invalid QVariant when
// nothing is chosen.
class ChoiceInputController : public FormInput
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY valueChanged)

public:
    explicit ChoiceInputController(QObject *parent = nullptr)
        : FormInput(parent)
    {
    }

    [[nodiscard]] QVariant value() const { return m_value; }
    [[nodiscard]] bool hasValue() const { return m_value.isValid() && !m_value.isNull(); }
    void setValue(const QVariant &value)
    {
        if (value == m_value && value.isValid() == m_value.isValid())
            return;
        m_value = value;
        Q_EMIT valueChanged();
        Q_EMIT edited();
    }
    Q_INVOKABLE void clear() { setValue(QVariant()); }
    [[nodiscard]] QVariant formValue() const override { return m_value; }

Q_SIGNALS:
    void valueChanged();

private:
    QVariant m_value;
};

} // namespace brivane
