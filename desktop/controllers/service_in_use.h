#pragma once

#include "app_export.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The service this client talks to, as the sign-in screen and the
// settings name it, and the way to choose another.
class BRIVANE_APP_EXPORT ServiceInUse : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per program, from Controllers.service")
    Q_PROPERTY(QString name READ name NOTIFY changed)

public:
    // The program's one instance (never destroyed: QML holds it to the end).
    static ServiceInUse *instance();

    // "This computer (127.0.0.1:8443)" or "crm.example.com:443".
    [[nodiscard]] QString name() const;
    // Opens the service choice screen.
    Q_INVOKABLE void choose();
    // The choice changed (the screen that made it says so).
    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace brivane
