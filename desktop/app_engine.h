#pragma once

#include "app_export.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QQuickView>

namespace brivane {

// Binds App to the engine view the host put in its main window: configures
// the QML engine (module import path, icon provider, font, controls style),
// connects the dialog presenter and the router, starts main() and, at its
// last step, mounts the root view MyApplication on the initial route.
class BRIVANE_APP_EXPORT AppEngine : public QObject
{
    Q_OBJECT
public:
    explicit AppEngine(QQuickView *view, QObject *parent = nullptr);
    ~AppEngine() override;

    // The engine of the process (the last one made), or nullptr.
    static AppEngine *current();

    // Starts main() on the event loop without waiting for it.
    void run();

    // Opens the initial route and loads the root view into the window.
    void mountRootView(const QString &initialRoute);
    // Start-up without a window (logic tests): only the route stack.
    static void mountWithoutView(const QString &initialRoute);

    [[nodiscard]] QQuickView *view() const { return m_view; }
    [[nodiscard]] bool isMounted() const { return m_mounted; }

    // Makes Inter the application font: the system's own where it has all
    // four weights the screens use, else the faces shipped in the resources
    // (registered once); safe to call more than once.
    static void loadFonts();
    // Registers the four shipped Inter faces; returns how many took.
    static int registerShippedFonts();

Q_SIGNALS:
    void mounted();

private:
    QPointer<QQuickView> m_view;
    bool m_mounted = false;
};

} // namespace brivane
