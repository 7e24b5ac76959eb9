#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brivane {

// Texts by translation key. A binding that passes `Tr.revision` as the second
// argument is evaluated again after every language switch:
//     text: Tr.text("welcome", Tr.revision)
class TranslationsBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit TranslationsBridge(QObject *parent = nullptr);
    Q_INVOKABLE [[nodiscard]] QString text(const QString &key, int revision = 0) const;
    // One sentence with its values in place: the key's text with %1, %2, ...
    // replaced, so each language orders the words its own way.
    Q_INVOKABLE [[nodiscard]] QString format(const QString &key, const QVariantList &values, int revision = 0) const;
    // The same as rich text, each value escaped and in bold; with `links`,
    // value n becomes a link to links[n-1] (its activation names the link).
    Q_INVOKABLE [[nodiscard]] QString rich(const QString &key, const QVariantList &values, int revision = 0,
                                           const QStringList &links = {}) const;
    [[nodiscard]] int revision() const;

Q_SIGNALS:
    void revisionChanged();
};

// Click reports of the shared components (name plus its fixed ending).
class AnalyticsBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Analytics)
    QML_SINGLETON

public:
    explicit AnalyticsBridge(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE void report(const QString &eventName);
    Q_INVOKABLE void buttonClick(const QString &name) { report(name + QStringLiteral(" Button Click")); }
};

// The twelve-column rule of the form element builder, for the QML side.
class FormRowsBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FormRows)
    QML_SINGLETON

public:
    explicit FormRowsBridge(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    // Rows of cells; a cell is {"index": i, "flex": col} for an element or
    // {"spacer": true} for the 20-unit space after it.
    Q_INVOKABLE [[nodiscard]] QVariantList layout(const QList<int> &columns) const;
};

// Which characters the installed fonts can draw (an emoji in a product line
// falls back to an icon on machines without an emoji font).
class FontSupportBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FontSupport)
    QML_SINGLETON

public:
    explicit FontSupportBridge(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE [[nodiscard]] bool canDraw(const QString &text) const;
};

} // namespace brivane
