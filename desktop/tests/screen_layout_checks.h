#pragma once

// What a user sees wrong on a screen, read from its visual tree: a text cut
// short (elided, broken inside a word, or drawn past the edge that clips
// it), and two controls a pointer cannot tell apart because they overlap.
// Only what is shown counts: hidden items, items of zero opacity and items
// scrolled out of their view are skipped.

#include <QColor>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <cmath>

namespace brivane::testing {

inline bool isShown(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() < 0.01)
            return false;
    }
    return true;
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Whether `item` is a view that scrolls vertically (a Flickable with more
// content than room).
inline bool scrollsVertically(const QQuickItem *item)
{
    const QVariant contentHeight = item->property("contentHeight");
    return item->inherits("QQuickFlickable") && contentHeight.isValid()
        && contentHeight.toReal() > item->height() + 0.5;
}

// The part of the window through which `item` can be seen: the window
// clipped by every clipping ancestor. `acrossScrolling` leaves out the
// vertical cut of a vertically scrolling ancestor (what lies below it is
// reached by scrolling, not lost).
inline QRectF seenThrough(const QQuickItem *item, bool acrossScrolling = false)
{
    QRectF seen(QPointF(0, 0), item->window() ? QSizeF(item->window()->size()) : QSizeF());
    bool scrolls = false;
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (acrossScrolling && scrollsVertically(at))
            scrolls = true;
        if (!at->clip())
            continue;
        QRectF cut = sceneRect(at);
        if (acrossScrolling && scrollsVertically(at)) {
            cut.setTop(-1e6);
            cut.setBottom(1e6);
        }
        seen = seen.intersected(cut);
    }
    if (scrolls) {
        seen.setTop(-1e6);
        seen.setBottom(1e6);
    }
    return seen;
}

inline bool isAncestor(const QQuickItem *maybeAncestor, const QQuickItem *item)
{
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at == maybeAncestor)
            return true;
    }
    return false;
}

inline QString describe(const QQuickItem *item)
{
    QString name = item->objectName();
    for (const QQuickItem *at = item->parentItem(); name.isEmpty() && at; at = at->parentItem())
        name = at->objectName().isEmpty() ? QString() : QStringLiteral("in ") + at->objectName();
    const QString text = item->property("text").toString().left(40);
    return QStringLiteral("%1 %2%3").arg(QString::fromLatin1(item->metaObject()->className()), name,
                                         text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

// A click area that fills its parent is that parent's surface (a card's
// tap): the parent's own buttons sit on it by design.
inline const QQuickItem *owner(const QQuickItem *item)
{
    const QQuickItem *parent = item->parentItem();
    if (item->inherits("QQuickMouseArea") && parent && std::abs(item->x()) < 1 && std::abs(item->y()) < 1
        && std::abs(item->width() - parent->width()) < 1 && std::abs(item->height() - parent->height()) < 1)
        return parent;
    return item;
}

// Where a pointer acts on `item`: for a text input its text area (a button
// inside its padding, such as a password's eye, is not over the text).
inline QRectF actingRect(const QQuickItem *item)
{
    QRectF box(0, 0, item->width(), item->height());
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        box = box.adjusted(item->property("leftPadding").toReal(), item->property("topPadding").toReal(),
                           -item->property("rightPadding").toReal(), -item->property("bottomPadding").toReal());
    return item->mapRectToScene(box);
}

inline void collect(QQuickItem *root, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : root->childItems()) {
        if (!isShown(child))
            continue;
        out.append(child);
        collect(child, out);
    }
}

// Things a pointer acts on: buttons, inputs, drop-downs, click areas.
inline bool isInteractive(const QQuickItem *item)
{
    if (!item->isEnabled())
        return false;
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").toInt() != 0 && !item->property("blocksClicks").toBool();
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox")
        || item->inherits("QQuickTextInput") || (item->inherits("QQuickTextEdit") && !item->property("readOnly").toBool());
}

// Where `text` is drawn inside its item, from its alignment and padding.
inline QRectF paintedRect(const QQuickItem *text)
{
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const qreal left = text->property("leftPadding").toReal();
    const qreal right = text->property("rightPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal bottom = text->property("bottomPadding").toReal();
    const int hAlign = text->property("effectiveHorizontalAlignment").isValid()
                           ? text->property("effectiveHorizontalAlignment").toInt()
                           : text->property("horizontalAlignment").toInt();
    const int vAlign = text->property("verticalAlignment").toInt();
    const qreal room = text->width() - left - right;
    const qreal tall = text->height() - top - bottom;
    qreal x = left;
    if (hAlign & Qt::AlignRight)
        x = left + room - w;
    else if (hAlign & Qt::AlignHCenter)
        x = left + (room - w) / 2;
    qreal y = top;
    if (vAlign & Qt::AlignBottom)
        y = top + tall - h;
    else if (vAlign & Qt::AlignVCenter)
        y = top + (tall - h) / 2;
    return text->mapRectToScene(QRectF(x, y, w, h));
}

// The nearest filled box a text is drawn on (a card, a field, a button):
// a text running past its edge spills over whatever lies beside it.
inline const QQuickItem *panelOf(const QQuickItem *text)
{
    for (const QQuickItem *at = text->parentItem(); at; at = at->parentItem()) {
        if (at->inherits("QQuickRectangle") && at->property("color").value<QColor>().alpha() > 0)
            return at;
    }
    return nullptr;
}

inline QString plainText(const QQuickItem *text)
{
    const QString shown = text->property("text").toString();
    const int format = text->property("textFormat").toInt();
    if (format == 1 /* RichText */ || format == 4 /* StyledText */ || (format == 2 /* Auto */ && shown.contains('<')))
        return QTextDocumentFragment::fromHtml(shown).toPlainText();
    return shown;
}

// The faults of the texts shown on screen.
inline QStringList textFaults(QQuickItem *root)
{
    QStringList faults;
    QList<QQuickItem *> items;
    collect(root, items);
    for (QQuickItem *item : std::as_const(items)) {
        if (qstrcmp(item->metaObject()->className(), "QQuickText") != 0 && !item->inherits("QQuickText"))
            continue;
        if (plainText(item).trimmed().isEmpty() || item->width() < 1)
            continue;
        if (!seenThrough(item).intersects(sceneRect(item)))
            continue; // scrolled away
        const QRectF seen = seenThrough(item, true);
        if (item->property("truncated").toBool()) {
            faults << QStringLiteral("elided (%1 px for %2 px): ").arg(item->width()).arg(item->implicitWidth())
                          + describe(item);
            continue;
        }
        const QRectF painted = paintedRect(item);
        if (painted.left() < seen.left() - 1 || painted.right() > seen.right() + 1
            || painted.top() < seen.top() - 1 || painted.bottom() > seen.bottom() + 1) {
            faults << QStringLiteral("clipped: ") + describe(item);
            continue;
        }
        // The box the text is laid out in (a column, a card's inside): past
        // its edge the text runs into the padding or over its neighbours.
        if (const QQuickItem *box = item->parentItem(); box && box->width() >= 1) {
            const QRectF room = sceneRect(box);
            if (painted.left() < room.left() - 1 || painted.right() > room.right() + 1) {
                faults << QStringLiteral("wider than its box (%1 px for %2 px): ").arg(room.width()).arg(painted.width())
                              + describe(item);
                continue;
            }
        }
        if (const QQuickItem *panel = panelOf(item)) {
            const QRectF box = sceneRect(panel);
            if (painted.left() < box.left() - 1 || painted.right() > box.right() + 1) {
                faults << QStringLiteral("past the edge of its panel: ") + describe(item);
                continue;
            }
        }
        const int wrap = item->property("wrapMode").toInt();
        if (wrap != 0 /* NoWrap */ && item->property("lineCount").toInt() > 1) {
            const qreal room = item->width() - item->property("leftPadding").toReal()
                               - item->property("rightPadding").toReal();
            const QFontMetricsF metrics(item->property("font").value<QFont>());
            static const QRegularExpression space(QStringLiteral("\\s+"));
            for (const QString &word : plainText(item).split(space, Qt::SkipEmptyParts)) {
                if (metrics.horizontalAdvance(word) > room + 0.5) {
                    faults << QStringLiteral("broken inside \"%1\": ").arg(word) + describe(item);
                    break;
                }
            }
        }
    }
    return faults;
}

// Pairs of shown controls whose visible parts overlap (one inside the other
// is a control and its part, not an overlap).
inline QStringList overlapFaults(QQuickItem *root)
{
    QStringList faults;
    QList<QQuickItem *> items;
    collect(root, items);
    QList<std::pair<QQuickItem *, QRectF>> controls;
    for (QQuickItem *item : std::as_const(items)) {
        if (!isInteractive(item))
            continue;
        const QRectF visible = actingRect(item).intersected(seenThrough(item));
        if (visible.width() > 1 && visible.height() > 1)
            controls.append({item, visible});
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const auto &[a, ra] = controls[i];
            const auto &[b, rb] = controls[j];
            if (isAncestor(owner(a), b) || isAncestor(owner(b), a))
                continue;
            const QRectF both = ra.intersected(rb);
            if (both.width() > 1 && both.height() > 1)
                faults << QStringLiteral("overlap: %1 / %2").arg(describe(a), describe(b));
        }
    }
    return faults;
}

inline QQuickItem *firstInput(QQuickItem *root)
{
    for (QQuickItem *child : root->childItems()) {
        if (!isShown(child))
            continue;
        if (child->inherits("QQuickTextInput") || child->inherits("QQuickTextEdit") || child->inherits("QQuickComboBox")
            || child->inherits("QQuickAbstractButton"))
            return child;
        if (QQuickItem *found = firstInput(child))
            return found;
    }
    return nullptr;
}

// The rows of a form on one grid: the same gap between the fields of a row,
// every row ending at the same right edge, and the inputs of a row at one
// height and one top, so their labels line up too.
inline QStringList formGridFaults(QQuickItem *root)
{
    QStringList faults;
    QList<QQuickItem *> items;
    collect(root, items);
    QList<qreal> gaps;
    QHash<QQuickItem *, QList<qreal>> rightEdges; // by the form the rows belong to
    for (QQuickItem *row : std::as_const(items)) {
        if (row->objectName() != QLatin1String("formRow"))
            continue;
        QList<QQuickItem *> cells;
        QList<QQuickItem *> inRow;
        collect(row, inRow);
        for (QQuickItem *cell : std::as_const(inRow)) {
            if (cell->objectName() == QLatin1String("formCell"))
                cells.append(cell);
        }
        std::sort(cells.begin(), cells.end(), [](auto *a, auto *b) { return sceneRect(a).x() < sceneRect(b).x(); });
        if (cells.isEmpty())
            continue;
        QQuickItem *firstInputOfRow = nullptr;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                gaps.append(sceneRect(cells[i]).left() - sceneRect(cells[i - 1]).right());
            QQuickItem *input = firstInput(cells[i]);
            if (!input)
                continue;
            if (!firstInputOfRow) {
                firstInputOfRow = input;
                continue;
            }
            const QRectF a = sceneRect(firstInputOfRow);
            const QRectF b = sceneRect(input);
            if (std::abs(a.top() - b.top()) > 1 || std::abs(a.height() - b.height()) > 1)
                faults << QStringLiteral("inputs of one row differ in top or height: %1 / %2")
                              .arg(describe(firstInputOfRow), describe(input));
        }
        rightEdges[row->parentItem()].append(sceneRect(cells.last()).right());
    }
    for (qsizetype i = 1; i < gaps.size(); ++i) {
        if (std::abs(gaps[i] - gaps[0]) > 1 || gaps[i] < 4) {
            faults << QStringLiteral("fields %1 px apart where others are %2 px apart").arg(gaps[i]).arg(gaps[0]);
            break;
        }
    }
    for (const QList<qreal> &edges : std::as_const(rightEdges)) {
        for (qreal edge : edges) {
            if (std::abs(edge - edges.first()) > 1) {
                faults << QStringLiteral("rows of a form end at %1 and %2").arg(edges.first()).arg(edge);
                break;
            }
        }
    }
    return faults;
}

// Form rows and the rows of lists (cards) wider than `share` of the window:
// text grows with the window, so past that share a form's fields drift
// apart and a card's title and its buttons end up a screen apart.
inline QStringList tooWideFaults(QQuickItem *root, qreal share)
{
    QStringList faults;
    QList<QQuickItem *> items;
    collect(root, items);
    const qreal most = root->width() * share;
    for (QQuickItem *item : std::as_const(items)) {
        if (item->objectName() == QLatin1String("formRow") && item->width() > most)
            faults << QStringLiteral("a form row %1 px wide").arg(item->width());
        // A pager's pages fill the window by design.
        if (!item->inherits("QQuickListView") || item->property("orientation").toInt() == Qt::Horizontal)
            continue;
        auto *content = item->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : content ? content->childItems() : QList<QQuickItem *>()) {
            if (isShown(row) && row->width() > most)
                faults << QStringLiteral("a list's row %1 px wide: ").arg(row->width()) + describe(row);
        }
    }
    faults.removeDuplicates();
    return faults;
}

// Where everything shown is, in one list; two equal ones a frame apart mean
// nothing is moving any more (a width animating after a resize, a list
// laying itself out).
inline QList<QRectF> geometry(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collect(root, items);
    QList<QRectF> out;
    out.reserve(items.size());
    // Each item in its parent: a spinner's turning is not a move.
    for (QQuickItem *item : std::as_const(items))
        out.append(QRectF(item->x(), item->y(), item->width(), item->height()));
    return out;
}

// The vertically scrolling views of a screen, so a check can look at their
// ends too (where a floating button may sit over the last row).
inline QList<QQuickItem *> scrollingViews(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collect(root, items);
    QList<QQuickItem *> out;
    for (QQuickItem *item : std::as_const(items)) {
        if (scrollsVertically(item) && item->property("interactive").toBool())
            out.append(item);
    }
    return out;
}

} // namespace brivane::testing
