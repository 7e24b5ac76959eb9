#pragma once

// The window as a screen reader reads it: the tree of Qt's accessibility
// interfaces (what the platform bridge, AT-SPI on Linux, hands to Orca),
// and the faults a reader meets in it.

#include "screen_layout_checks.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QSet>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace brivane::testing {

// Turns the tree on as a running screen reader does: the platform's bridge
// (AT-SPI on Linux) reports itself active, and the controls build their
// accessible parts from then on.
inline bool activateAccessibility()
{
    if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(true);
    else
        QAccessible::setActive(true);
    return QAccessible::isActive();
}

inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

struct AccessibleNode {
    QAccessibleInterface *node = nullptr;
    int depth = 0;
};

// Every interface under `root` that is not marked invisible, in tree order.
inline QList<AccessibleNode> accessibleTree(QAccessibleInterface *root, bool withHidden = false, int depth = 0)
{
    QList<AccessibleNode> out;
    if (!root)
        return out;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child || !child->isValid())
            continue;
        if (!withHidden && child->state().invisible)
            continue;
        out.append({child, depth});
        out.append(accessibleTree(child, withHidden, depth + 1));
    }
    return out;
}

inline QAccessibleInterface *windowInterface(QQuickWindow *window)
{
    return QAccessible::queryAccessibleInterface(window);
}

inline QString describeNode(QAccessibleInterface *node)
{
    QObject *object = node->object();
    auto *item = qobject_cast<QQuickItem *>(object);
    return QStringLiteral("role %1 name \"%2\" (%3)")
        .arg(int(node->role()))
        .arg(node->text(QAccessible::Name))
        .arg(item ? describe(item) : QStringLiteral("no item"));
}

// Controls without a name, and things a pointer can act on that a reader
// is never told about (no control of the tree is that item or holds it).
inline QStringList namingFaults(QQuickWindow *window)
{
    QStringList faults;
    QSet<const QObject *> controls;
    QSet<const QObject *> exposed;
    const QList<AccessibleNode> tree = accessibleTree(windowInterface(window));
    for (qsizetype i = 0; i < tree.size(); ++i) {
        QAccessibleInterface *node = tree[i].node;
        exposed.insert(node->object());
        if (!isControlRole(node->role()))
            continue;
        controls.insert(node->object());
        if (!node->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        // Qt names no field that hides its text; its label, read just
        // before it, does.
        const bool labelledPassword = node->state().passwordEdit && i > 0
                                      && tree[i - 1].node->role() == QAccessible::StaticText
                                      && !tree[i - 1].node->text(QAccessible::Name).trimmed().isEmpty();
        if (!labelledPassword)
            faults << QStringLiteral("no name: ") + describeNode(node);
    }
    QList<QQuickItem *> items;
    collect(window->contentItem(), items);
    for (QQuickItem *item : std::as_const(items)) {
        if (!isInteractive(item) || seenThrough(item).intersected(sceneRect(item)).isEmpty())
            continue;
        // A second way to a control beside it, left out so the action is met once.
        if (item->property("repeatsAControl").toBool())
            continue;
        const QQuickItem *at = item;
        while (at && !exposed.contains(at))
            at = at->parentItem();
        if (!at || !controls.contains(at))
            faults << QStringLiteral("not exposed as a control: ") + describe(item);
    }
    return faults;
}

// Shown texts a reader never meets: neither in the tree themselves nor
// said by a node of the screen (a control's name or description).
inline QStringList unreadTexts(QQuickWindow *window)
{
    QStringList faults;
    QSet<const QObject *> exposed;
    QHash<const QObject *, QString> saidByControl;
    for (const AccessibleNode &entry : accessibleTree(windowInterface(window))) {
        exposed.insert(entry.node->object());
        saidByControl.insert(entry.node->object(),
                             entry.node->text(QAccessible::Name) + QLatin1Char('\n')
                                 + entry.node->text(QAccessible::Description));
    }
    QList<QQuickItem *> items;
    collect(window->contentItem(), items);
    for (QQuickItem *item : std::as_const(items)) {
        if (!item->inherits("QQuickText") || exposed.contains(item))
            continue;
        const QString text = plainText(item).trimmed();
        if (text.isEmpty() || seenThrough(item).intersected(sceneRect(item)).isEmpty())
            continue;
        // A decoration (a card's initials) is marked so and says nothing new.
        if (item->property("decorative").toBool())
            continue;
        // Said by a node of the screen (a field's label is its name).
        bool told = false;
        for (auto it = saidByControl.cbegin(); it != saidByControl.cend() && !told; ++it)
            told = it.value().contains(text);
        if (!told)
            faults << QStringLiteral("text not read: ") + describe(item);
    }
    return faults;
}

// What a reader meets that the screen does not show: a node whose item is
// hidden by a transparent ancestor or lies outside every view that clips it
// (a pager's other pages, a notice faded out). Scrolling does not count: a
// reader reaches the rest of a list as the user scrolls to it.
inline QStringList outOfSightNodes(QQuickWindow *window)
{
    QStringList faults;
    for (const AccessibleNode &entry : accessibleTree(windowInterface(window))) {
        auto *item = qobject_cast<QQuickItem *>(entry.node->object());
        if (!item || item == window->contentItem())
            continue;
        const QString said = entry.node->text(QAccessible::Name).trimmed();
        if (said.isEmpty() && !isControlRole(entry.node->role()))
            continue;
        const QRectF box = sceneRect(item);
        if (!isShown(item) || (box.isValid() && !seenThrough(item, true).intersects(box)))
            faults << QStringLiteral("read but not shown: ") + describeNode(entry.node);
    }
    return faults;
}

// What a reader hears twice: a node that says again the name of the control
// it lies in (a button inside a button of the same name, a tile's title
// under the tile), a description that repeats the name, and two controls of
// one name and role side by side (two links for one document).
inline QStringList repeatedNames(QQuickWindow *window)
{
    QStringList faults;
    const QList<AccessibleNode> tree = accessibleTree(windowInterface(window));
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const QString name = tree[i].node->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            continue;
        if (tree[i].node->text(QAccessible::Description).trimmed() == name)
            faults << QStringLiteral("read twice (its description is its name): ") + describeNode(tree[i].node);
        if (isControlRole(tree[i].node->role())) {
            QAccessibleInterface *parent = tree[i].node->parent();
            for (int c = 0; parent && c < parent->childCount(); ++c) {
                QAccessibleInterface *sibling = parent->child(c);
                if (!sibling || sibling->object() == tree[i].node->object())
                    continue;
                if (sibling->state().invisible)
                    continue;
                if (sibling->role() == tree[i].node->role() && sibling->text(QAccessible::Name).trimmed() == name) {
                    faults << QStringLiteral("read twice (beside a control of that name): ") + describeNode(tree[i].node);
                    break;
                }
            }
        }
        // The nearest enclosing control: the last shallower node before it
        // on each level up.
        int depth = tree[i].depth;
        for (qsizetype j = i - 1; j >= 0 && depth > 0; --j) {
            if (tree[j].depth >= depth)
                continue;
            depth = tree[j].depth;
            if (isControlRole(tree[j].node->role())
                && tree[j].node->text(QAccessible::Name).trimmed() == name) {
                faults << QStringLiteral("read twice (inside a control of that name): ") + describeNode(tree[i].node);
                break;
            }
        }
    }
    return faults;
}

// Figures a reader is told differently from how they are shown: every
// number in a control's name or description is one of the texts drawn
// inside it, as drawn ("$1,165.00", not "1165.0").
inline QStringList figuresNotAsShown(QQuickWindow *window)
{
    static const QRegularExpression figure(QStringLiteral("\\d(?:[\\d.,:]*\\d)?"));
    QStringList faults;
    for (const AccessibleNode &entry : accessibleTree(windowInterface(window))) {
        auto *item = qobject_cast<QQuickItem *>(entry.node->object());
        if (!item || !isControlRole(entry.node->role()) || entry.node->role() == QAccessible::EditableText)
            continue;
        QList<QQuickItem *> inside;
        collect(item, inside);
        QString shown;
        for (QQuickItem *text : std::as_const(inside)) {
            if (text->inherits("QQuickText"))
                shown += plainText(text) + QLatin1Char('\n');
        }
        if (shown.isEmpty())
            continue;
        const QString said = entry.node->text(QAccessible::Name) + QLatin1Char('\n')
                             + entry.node->text(QAccessible::Description);
        for (auto match = figure.globalMatch(said); match.hasNext();) {
            const QString number = match.next().captured();
            if (!shown.contains(number)) {
                faults << QStringLiteral("figure \"%1\" said, not shown: ").arg(number) + describeNode(entry.node);
                break;
            }
        }
    }
    return faults;
}

// Tab stops a reader is not told about as it reaches them: the item that
// takes the keyboard focus is what the reader announces, so it must be a
// named control of the tree itself (not an unexposed click area inside the
// control that carries the name).
inline QStringList focusFaults(QQuickWindow *window)
{
    QStringList faults;
    QSet<const QObject *> named;
    QSet<const QObject *> passwordBoxes;
    for (const AccessibleNode &entry : accessibleTree(windowInterface(window))) {
        if (isControlRole(entry.node->role()) && !entry.node->text(QAccessible::Name).trimmed().isEmpty())
            named.insert(entry.node->object());
        // A password is read as the box around its field, which holds no
        // text and says it is focused while the field is.
        if (entry.node->state().passwordEdit)
            passwordBoxes.insert(entry.node->object());
    }
    QQuickItem *start = window->contentItem();
    QQuickItem *stop = start->nextItemInFocusChain(true);
    QSet<QQuickItem *> seen;
    for (QQuickItem *at = stop; at && !seen.contains(at); at = at->nextItemInFocusChain(true)) {
        seen.insert(at);
        // The chain also passes where the focus rests now, a Tab stop or not.
        if (!at->activeFocusOnTab() || !isShown(at) || !at->isEnabled()
            || seenThrough(at, true).intersected(sceneRect(at)).isEmpty())
            continue;
        if (named.contains(at) || (at->parentItem() && passwordBoxes.contains(at->parentItem())))
            continue;
        faults << QStringLiteral("a Tab stop a reader is not told of: ") + describe(at);
    }
    return faults;
}

} // namespace brivane::testing
