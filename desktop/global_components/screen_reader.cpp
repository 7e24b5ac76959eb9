/*
 * Merges accessibility activation, the presenter's dialog list and the open/close calls of sheets
 * and drop-down lists into three bindable states. Dialogs and sheets feed one modal answer, so
 * their handlers compare it before and after a change and signal only when it flips.
 */
#include "global_components/screen_reader.h"

#include "global_components/quick_dialog_presenter.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace brivane {

ScreenReader::ScreenReader(QObject *parent)
    : QObject(parent)
    , m_active(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
    auto &presenter = QuickDialogPresenter::instance();
    connect(&presenter, &QuickDialogPresenter::openDialogsChanged, this,
            [this, &presenter] { setDialogs(!presenter.openDialogs().isEmpty()); });
    // The signal reports later changes only, so dialogs already open are read here.
    m_dialogs = !presenter.openDialogs().isEmpty();
}

ScreenReader::~ScreenReader()
{
    QAccessible::removeActivationObserver(this);
}

ScreenReader &ScreenReader::instance()
{
    static auto *reader = [] {
        auto *r = new ScreenReader();
        // Keeps the QML engine from deleting an object that C++ callers also reach through the
        // static pointer.
        QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
        return r;
    }();
    return *reader;
}

ScreenReader *ScreenReader::create(QQmlEngine *, QJSEngine *)
{
    return &instance();
}

void ScreenReader::sheetShown(bool shown)
{
    const bool before = modalShown();
    // With two sheets open, closing one leaves 1 and no signal; a surplus close stays at 0.
    m_sheets = std::max(0, m_sheets + (shown ? 1 : -1));
    if (modalShown() != before)
        Q_EMIT modalShownChanged();
}

void ScreenReader::listShown(bool shown)
{
    const bool before = listOpen();
    m_lists = std::max(0, m_lists + (shown ? 1 : -1));
    if (listOpen() != before)
        Q_EMIT listOpenChanged();
}

void ScreenReader::setDialogs(bool open)
{
    if (open == m_dialogs)
        return;
    // A dialog opening over a sheet leaves the modal answer true, so nothing is emitted.
    const bool before = modalShown();
    m_dialogs = open;
    if (modalShown() != before)
        Q_EMIT modalShownChanged();
}

void ScreenReader::accessibilityActiveChanged(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

} // namespace brivane
