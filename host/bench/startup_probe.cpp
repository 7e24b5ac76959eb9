// Start-up probe: the host's own start-up (same application object, main
// window and App entry point), ending the process as soon as the first frame
// of "/auth" has been presented. hyperfine times it from process start.

#include "app_delegate.h"
#include "main_window.h"
#include "router/router.h"

#include <QTimer>

int main(int argc, char **argv)
{
    AppDelegate app(argc, argv);
    MainWindow window;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [&window] {
            if (window.isVisible() && window.rootObject()
                && brivane::Router::instance().currentPath() == QLatin1String("/auth"))
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    // A probe that never sees "/auth" (a machine whose settings say
    // otherwise) fails instead of hanging the benchmark.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    window.awakeFromNib();
    return app.exec();
}
