#pragma once

#include "app_export.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QQuickItem>
#include <QQuickView>

#include <chrono>
#include <memory>

namespace brivane {

class StartUpIncubation;

// Binds App to the engine view the host put in its main window: configures
// the QML engine (module import path, icon provider, font, controls style),
// connects the dialog presenter and the router, starts main() and, at its
// last step, mounts the root view MyApplication on the initial route.
//
// The window has something to show from the start: the start screen, the
// page background and the logo drawn by plain Qt Quick items (no Controls,
// no module of ours), so its first frame costs what a bare Qt Quick window's
// does. The root view is loaded and built behind it, a slice at a time, and
// replaces it once it is complete, in the same turn of the event loop, so no
// frame shows neither.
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

    // Opens the initial route and loads the root view into the window,
    // asynchronously: completes once the root view is the window's content
    // (or failed to load, which the view's status tells).
    QCoro::Task<void> mountRootView(QString initialRoute);
    // Completes once the window has presented its first frame (at once when
    // it already has, or without a window to present one). A window that is
    // not shown within `patience` (started minimised, no display) does not
    // hold start-up back beyond it.
    QCoro::Task<void> untilFirstFrame(std::chrono::milliseconds patience = std::chrono::seconds(2));
    // Start-up without a window (logic tests): only the route stack.
    static void mountWithoutView(const QString &initialRoute);

    [[nodiscard]] QQuickView *view() const { return m_view; }
    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] bool firstFramePresented() const { return m_firstFrame; }
    // The start screen while it is shown, else nullptr.
    [[nodiscard]] QQuickItem *startScreen() const { return m_startScreen; }

    // Makes Inter the application font: the system's own where it has all
    // four weights the screens use, else the faces shipped in the resources
    // (registered once); safe to call more than once.
    static void loadFonts();
    // Registers the four shipped Inter faces; returns how many took.
    static int registerShippedFonts();

Q_SIGNALS:
    void mounted();
    // The window's first frame was presented; what it does not show starts now.
    void firstFrame();

private:
    void showStartScreen();
    void dropStartScreen();
    void handBackIncubation();

    QPointer<QQuickView> m_view;
    QPointer<QQuickItem> m_startScreen;
    bool m_mounted = false;
    bool m_firstFrame = false;
    std::unique_ptr<StartUpIncubation> m_incubation;
};

} // namespace brivane
