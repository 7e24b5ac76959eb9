#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace brivane {

class FormInput;
class TextInputController;
class ChoiceInputController;

// One form of a page controller: its inputs and the rule of each. The rules
// are the controller's C++ functions, so a form is checked the same way with
// or without a window; validate() writes each input's message, which the QML
// field only shows.
class FormKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    // Check an input again on every change instead of only on request.
    Q_PROPERTY(bool autovalidate READ autovalidate WRITE setAutovalidate NOTIFY autovalidateChanged)
    // Set by the controller while the form's save is in flight, so the
    // screen can show it busy and refuse a second submission.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why the last save of this form was not stored ("" when it was, or
    // before the first): shown on the form, whose inputs keep what was typed.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)

public:
    // The message of the first rule broken, or "" when the value passes.
    using TextRule = std::function<QString(const QString &)>;
    using ValueRule = std::function<QString(const QVariant &)>;

    explicit FormKey(QObject *parent = nullptr);

    void addField(TextInputController *input, TextRule rule);
    void addChoice(ChoiceInputController *input, ValueRule rule);
    // The common rule of a choice: something must be chosen ("fieldIsRequired").
    [[nodiscard]] static ValueRule required();
    [[nodiscard]] static QString requiredMessage();

    // Runs every rule (each input shows its own message at once) and says
    // whether all pass.
    Q_INVOKABLE bool validate();
    // Forgets the messages (a form opened afresh).
    Q_INVOKABLE void clearErrors();

    [[nodiscard]] bool autovalidate() const { return m_autovalidate; }
    void setAutovalidate(bool on);
    [[nodiscard]] bool busy() const { return m_busy; }
    void setBusy(bool busy);
    [[nodiscard]] int fieldCount() const;
    [[nodiscard]] QString saveError() const { return m_saveError; }
    // Remembers the inputs' values as the ones the form started from
    // (filled from the stored record)...
    void markClean();
    // ...and tells whether any input now differs from them.
    Q_INVOKABLE [[nodiscard]] bool hasChanges() const;
    void setSaveError(const QString &message);

Q_SIGNALS:
    void autovalidateChanged();
    void busyChanged();
    void saveErrorChanged();

private:
    struct Entry {
        QPointer<FormInput> input;
        ValueRule rule;
    };
    void add(FormInput *input, ValueRule rule);
    static bool check(const Entry &entry);

    QList<Entry> m_entries;
    QVariantList m_clean;
    bool m_autovalidate = false;
    bool m_busy = false;
    QString m_saveError;
};

} // namespace brivane
