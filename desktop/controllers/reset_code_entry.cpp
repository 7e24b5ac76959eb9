#include "controllers/reset_code_entry.h"

#include "global_components/text_input_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>

namespace brivane {

namespace {
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits.append(ch);
    }
    return digits;
}

bool isPaste(const QKeyCombination &pressed)
{
    const auto bindings = QKeySequence::keyBindings(QKeySequence::Paste);
    return std::any_of(bindings.begin(), bindings.end(),
                       [&](const QKeySequence &paste) { return paste.count() == 1 && paste[0] == pressed; });
}
} // namespace

ResetCodeEntry::ResetCodeEntry(TextInputController *input, QObject *parent)
    : QObject(parent)
    , m_input(input)
{
    if (m_input) {
        // Whoever changes the input (this entry, or a sign-out emptying the
        // forms) changes the boxes; the cursor never stays past the code.
        connect(m_input, &TextInputController::textChanged, this, [this](const QString &text) {
            Q_EMIT codeChanged();
            setCursor(std::min(m_cursor, lastCursor(text.size())));
        });
    }
}

QString ResetCodeEntry::code() const
{
    return m_input ? m_input->text() : QString();
}

void ResetCodeEntry::setRequesting(bool requesting)
{
    if (requesting == m_requesting)
        return;
    m_requesting = requesting;
    Q_EMIT requestingChanged();
}

int ResetCodeEntry::lastCursor(qsizetype codeLength) const
{
    // The first empty box, or after the last one once all are filled.
    return static_cast<int>(std::min<qsizetype>(codeLength, kLength));
}

void ResetCodeEntry::setCursor(int cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    Q_EMIT cursorChanged();
}

void ResetCodeEntry::setCode(const QString &code, int cursor)
{
    if (m_input)
        m_input->setText(code);
    setCursor(std::clamp(cursor, 0, lastCursor(code.size())));
}

bool ResetCodeEntry::handleKey(int key, int modifiers, const QString &text)
{
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (isPaste(QKeyCombination(held, Qt::Key(key)))) {
        pasteClipboard();
        return true;
    }
    const QString current = code();
    switch (key) {
    case Qt::Key_Backspace:
        backspace();
        return true;
    case Qt::Key_Delete:
        if (m_cursor < current.size())
            setCode(QString(current).remove(m_cursor, 1), m_cursor);
        return true;
    case Qt::Key_Left:
        setCursor(std::max(0, m_cursor - 1));
        return true;
    case Qt::Key_Right:
        setCursor(std::min(m_cursor + 1, lastCursor(current.size())));
        return true;
    case Qt::Key_Home:
        setCursor(0);
        return true;
    case Qt::Key_End:
        setCursor(lastCursor(current.size()));
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false; // the screen's: focus, verify, back
    default:
        break;
    }
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // someone else's shortcut
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    enter(text); // letters and signs are dropped there
    return true;
}

void ResetCodeEntry::select(int box)
{
    // A click lands on a box: a filled one, or the first empty one.
    setCursor(std::clamp(box, 0, std::min(lastCursor(code().size()), kLength - 1)));
}

void ResetCodeEntry::enter(const QString &text)
{
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return;
    if (digits.size() >= kLength) {
        // A whole code (pasted from the mail): it replaces what was there.
        setCode(digits.left(kLength), kLength);
        return;
    }
    // Digits overwrite the boxes from the cursor on, as in a field in
    // overwrite mode: correcting one digit never shifts the others.
    QString next = code();
    int at = m_cursor;
    for (const QChar digit : digits) {
        if (at >= kLength)
            break;
        if (at < next.size())
            next[at] = digit;
        else
            next.append(digit);
        ++at;
    }
    setCode(next, at);
}

void ResetCodeEntry::backspace()
{
    QString next = code();
    if (m_cursor < next.size()) {
        // The box under the cursor holds a digit: clear it and stay.
        next.remove(m_cursor, 1);
        setCode(next, m_cursor);
    } else if (m_cursor > 0) {
        // An empty box: clear the one before it and move there.
        next.remove(m_cursor - 1, 1);
        setCode(next, m_cursor - 1);
    }
}

void ResetCodeEntry::pasteClipboard()
{
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        enter(clipboard->text());
}

void ResetCodeEntry::clear()
{
    setCode(QString(), 0);
}

} // namespace brivane
