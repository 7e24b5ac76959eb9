#pragma once

#include <QObject>

namespace brivane {

// Base of every controller held by the ControllerRegistry. The registry calls
// onInit() right after construction and onClose() right before deletion, so
// listeners are wired and unwired in one place per controller.
class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~Controller() override = default;

    virtual void onInit() {}
    virtual void onClose() {}

    // "Notify the controller's listeners": views bound to the whole controller rebuild.
    void notifyListeners() { Q_EMIT updated(); }

Q_SIGNALS:
    void updated();
};

} // namespace brivane
