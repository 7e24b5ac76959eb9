#pragma once

#include <QList>
#include <QString>

namespace brivane {

// The QML parts a controller may name as a dialog's content
// (`CommonDialogRequest::contentComponent`), each with its file in the App
// module. A name missing here is a programming error that the every-route
// test catches, not something a user should meet as an empty dialog.
struct DialogPart {
    QString name;
    QString file; // relative to the module root, like a route's screen
};

[[nodiscard]] const QList<DialogPart> &dialogParts();
// The URL the dialog layer loads for `name`; empty when the name is unknown.
[[nodiscard]] QString dialogPartUrl(const QString &name);

} // namespace brivane
