#include "app_delegate.h"
#include "app_engine.h"
#include "tracker/tray_controller.h"
#include "main_window.h"
#include "helpers/detach.h"
#include "platform/single_instance.h"

#include <QIcon>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    AppDelegate app(argc, argv);
    // One Brivane per user, so there is one timer: a second start brings the
    // running one to the front and ends here.
    // Only the question waits for nothing; listening for later starts waits
    // until the window is on screen (the place is kept meanwhile).
    brivane::SingleInstance instance;
    if (!instance.reserve())
        return 0;
    // The installed desktop entry and icon (packaging/), else the copy built in.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.brivane.Brivane"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("app.brivane.Brivane"), QIcon(QStringLiteral(":/app/app.brivane.Brivane.svg"))));
    MainWindow window;
    QObject::connect(&instance, &brivane::SingleInstance::activationRequested, &window, [&window] {
        window.show();
        window.raise();
        window.requestActivate();
    });
    // Smoke runs (the installed package started offscreen) ask the program to
    // end once it has drawn its first real screen: the window shown with the
    // root view loaded, not just its background colour.
    if (qEnvironmentVariableIntValue("BRIVANE_EXIT_AFTER_FIRST_FRAME") == 1) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &app,
            [&window] {
                if (!window.isVisible() || !window.rootObject())
                    return;
                std::fputs("first frame\n", stderr);
                std::fflush(stderr);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    window.awakeFromNib();
    // After the first frame, which shows neither: the later starts' socket and
    // the tracker's status icon (with it, closing the window while a track
    // runs keeps the program in the tray).
    std::unique_ptr<brivane::TrayController> tray;
    auto afterFirstFrame = [&] {
        if (tray)
            return;
        instance.listen();
        tray = std::make_unique<brivane::TrayController>(&window);
        QObject::connect(tray.get(), &brivane::TrayController::quitRequested, &app, &QCoreApplication::quit);
        // The desktop's StatusNotifier tray, asked over the session bus
        // without waiting on it; until it answers the window closes as usual.
        brivane::detach(tray->showInDesktopTray(), "showing the status icon");
    };
    // A window that is never drawn (started hidden) does not keep them back:
    // start-up goes on without its first frame and mounts the root view.
    if (window.engine()->firstFramePresented())
        afterFirstFrame();
    QObject::connect(window.engine(), &brivane::AppEngine::firstFrame, &app, afterFirstFrame);
    QObject::connect(window.engine(), &brivane::AppEngine::mounted, &app, afterFirstFrame);
    app.exec();
    return 0;
}
