#pragma once

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

namespace brivane {

class TextInputController;

// The six boxes of the reset-code screen as one field. The code is one
// string of digits without gaps, kept in the reset-code input the controller
// owns (so whoever empties that input empties the boxes); `cursor` is the box
// that takes the next digit (6: after the last box, once all are filled).
// Every key the boxes receive is decided here:
//
// - a digit fills the box under the cursor and moves on;
// - Backspace clears the box under the cursor, or, when that box is empty,
//   the one before it and moves back there;
// - a paste of a whole code fills every box, a shorter paste is typed from
//   the cursor on; any other character is ignored;
// - a click, the arrow keys, Home and End move the cursor, never past the
//   first empty box.
class BRIVANE_APP_EXPORT ResetCodeEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the sign-in screens' controller")
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)
    // The box drawn as the current one: the cursor's, or the last box.
    Q_PROPERTY(int activeBox READ activeBox NOTIFY cursorChanged)
    Q_PROPERTY(int length READ length CONSTANT)
    // A new code is being requested: the boxes wait for it.
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)

public:
    static constexpr int kLength = 6;

    explicit ResetCodeEntry(TextInputController *input, QObject *parent = nullptr);

    [[nodiscard]] QString code() const;
    [[nodiscard]] int cursor() const { return m_cursor; }
    [[nodiscard]] int activeBox() const { return std::min(m_cursor, kLength - 1); }
    [[nodiscard]] int length() const { return kLength; }
    [[nodiscard]] bool requesting() const { return m_requesting; }
    void setRequesting(bool requesting);

    // A key pressed while the boxes have the focus; true when it was used
    // (Tab, Enter and the rest go on to the screen).
    Q_INVOKABLE bool handleKey(int key, int modifiers, const QString &text);
    // A click on a box.
    Q_INVOKABLE void select(int box);
    // Typed or pasted text: its digits.
    Q_INVOKABLE void enter(const QString &text);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void pasteClipboard();
    // A new code: every box empty, the cursor on the first.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void codeChanged();
    void cursorChanged();
    void requestingChanged();

private:
    void setCode(const QString &code, int cursor);
    void setCursor(int cursor);
    [[nodiscard]] int lastCursor(qsizetype codeLength) const;

    QPointer<TextInputController> m_input;
    int m_cursor = 0;
    bool m_requesting = false;
};

} // namespace brivane
