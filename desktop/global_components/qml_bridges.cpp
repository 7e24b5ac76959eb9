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
        rows.append(QVariant(cells));
    }
    return rows;
}

bool FontSupportBridge::canDraw(const QString &text) const
{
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
