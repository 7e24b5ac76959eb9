#include "app_delegate.h"
#include "controllers/tray_controller.h"
#include "main_window.h"
#include "platform/single_instance.h"

#include <QIcon>

int main(int argc, char **argv)
{
    AppDelegate app(argc, argv);
    // One Brivane per user, so there is one timer: a second start brings the
    // running one to the front and ends here.
    brivane::SingleInstance instance;
    if (!instance.claim())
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
    window.awakeFromNib();
    // The tracker's status icon; with it, closing the window while a track
    // runs keeps the program in the tray.
    brivane::TrayController tray(&window);
    QObject::connect(&tray, &brivane::TrayController::quitRequested, &app, &QCoreApplication::quit);
    app.exec();
    return 0;
}
