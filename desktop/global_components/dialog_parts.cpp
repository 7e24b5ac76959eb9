/*
 * Resolves the name of a dialog's content to a URL by a linear, case-sensitive search of a fixed
 * table, passing the matching file through screenPath().
 */
#include "global_components/dialog_parts.h"

#include "router/route.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDialogParts, "brivane.dialogs")

namespace brivane {

const QList<DialogPart> &dialogParts()
{
    // Static because callers receive a reference; the list is built on the first call and shared
    // afterwards.
    static const QList<DialogPart> parts{
        {QStringLiteral("ExportLogDatesContent"), QStringLiteral("screens/project/ExportLogDatesContent.qml")},
        {QStringLiteral("SuggestFeatureForm"), QStringLiteral("screens/suggest_feature/SuggestFeatureForm.qml")},
        {QStringLiteral("ExtraChoiceContent"), QStringLiteral("global_components/ExtraChoiceContent.qml")},
        {QStringLiteral("UnopenedAddressContent"), QStringLiteral("global_components/UnopenedAddressContent.qml")},
    };
    return parts;
}

QString dialogPartUrl(const QString &name)
{
    for (const DialogPart &part : dialogParts()) {
        if (part.name == name)
            return screenPath(part.file);
    }
    // An unknown name leaves a warning in the log and gives an empty URL.
    qCWarning(lcDialogParts) << "no dialog part named" << name;
    return {};
}

} // namespace brivane
