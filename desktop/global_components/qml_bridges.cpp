/*
 * Exposes translations, analytics, the form row layout and font coverage to QML through thin
 * objects that hold no members of their own. format() and rich() share fill(), which puts values
 * into a translated sentence; they differ in escaping, bold and links. A language switch reaches
 * QML as revisionChanged, which makes bindings that read the revision run again.
 */
#include "global_components/qml_bridges.h"

#include "global_components/form_element_builder.h"
#include "helpers/mixpanel_helper.h"
#include "translations.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

namespace brivane {

TranslationsBridge::TranslationsBridge(QObject *parent)
    : QObject(parent)
{
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &TranslationsBridge::revisionChanged);
}

QString TranslationsBridge::text(const QString &key, int) const
{
    return allTranslations().text(key);
}

namespace {
QString fill(const QString &sentence, const QVariantList &values, bool bold, const QStringList &links = {})
{
    // One pass over the sentence, so a value that itself holds "%1" stays as
    // typed and "%12" is not read as "%1" followed by "2".
    QString out;
    out.reserve(sentence.size() + 32);
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        const QChar c = sentence.at(i);
        // A percent sign that ends the sentence or has no digit after it is ordinary text.
        if (c != QLatin1Char('%') || i + 1 >= sentence.size() || !sentence.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sentence.size() && sentence.at(end).isDigit())
            ++end;
        // A number too large for int converts to 0, so it falls under the range test below and
        // stays in the text as written.
        const int number = sentence.mid(i + 1, end - i - 1).toInt();
        if (number < 1 || number > values.size()) {
            out += sentence.mid(i, end - i);
        } else {
            const QString value = values.at(number - 1).toString();
            // In plain mode the value goes in unescaped; in rich mode it is escaped first, so
            // markup typed by a user shows as text. With "%1 of %2" and the values "a%2" and "b",
            // plain output is "a%2 of b".
            QString shown = bold ? QStringLiteral("<b>") + value.toHtmlEscaped() + QStringLiteral("</b>") : value;
            if (number <= links.size() && !links.at(number - 1).isEmpty())
                shown = QStringLiteral("<a href=\"") + links.at(number - 1).toHtmlEscaped() + QStringLiteral("\">") + shown
                        + QStringLiteral("</a>");
            out += shown;
        }
        // The loop's own increment then lands on the first character after the digits.
        i = end - 1;
    }
    return out;
}
} // namespace

QString TranslationsBridge::format(const QString &key, const QVariantList &values, int) const
{
    return fill(allTranslations().text(key), values, false);
}

QString TranslationsBridge::rich(const QString &key, const QVariantList &values, int, const QStringList &links) const
{
    // The sentence is escaped before filling, so the tags added by fill() survive. Escaping leaves
    // percent signs and digits alone, so the placeholders are still found.
    return fill(allTranslations().text(key).toHtmlEscaped(), values, true, links);
}

int TranslationsBridge::revision() const
{
    return allTranslations().revision();
}

void AnalyticsBridge::report(const QString &eventName)
{
    MixpanelHelper::report(eventName);
}

QVariantList FormRowsBridge::layout(const QList<int> &columns) const
{
    QVariantList rows;
    for (const auto &row : formElementRows(std::vector<int>(columns.begin(), columns.end()))) {
        QVariantList cells;
        for (const auto &cell : row) {
            if (cell.spacer)
                cells.append(QVariantMap{{QStringLiteral("spacer"), true}});
            else
                cells.append(QVariantMap{{QStringLiteral("index"), cell.index}, {QStringLiteral("flex"), cell.flex}});
        }
        // The explicit QVariant keeps each row nested; appending the list directly would pick the
        // overload that joins its cells onto rows.
        rows.append(QVariant(cells));
    }
    return rows;
}

// True when each code point is covered by at least one installed family, not necessarily the same
// one; empty text gives true.
bool FontSupportBridge::canDraw(const QString &text) const
{
    // Scanning all families is costly, so each answer, found or not, is kept for the life of the
    // process; a font installed later does not change it.
    static QHash<uint, bool> known;
    const auto codepoints = text.toUcs4();
    for (const uint cp : codepoints) {
        auto it = known.constFind(cp);
        if (it == known.constEnd()) {
            bool found = false;
            for (const QString &family : QFontDatabase::families()) {
                const QRawFont raw = QRawFont::fromFont(QFont(family));
                if (raw.isValid() && raw.supportsCharacter(cp)) {
                    found = true;
                    break;
                }
            }
            it = known.insert(cp, found);
        }
        if (!*it)
            return false;
    }
    return true;
}

} // namespace brivane
