// Start-up probe: the host's own start-up (same application object, main
// window and App entry point), ending the process as soon as the first frame
// of the screen under test has been presented. hyperfine times it from
// process start.
//
//   brivane_startup_probe               first frame of "/auth"
//   brivane_startup_probe --dashboard   first frame of "/dashboard" in example
//                                       mode: example mode is switched on as
//                                       "/auth" opens, before the root view
//                                       loads, so "/auth" is never built
//   brivane_startup_probe --dashboard --settled
//                                       waits on the dashboard until its
//                                       charts (loaded after the first frame)
//                                       and the revenue card's waves have
//                                       been drawn too
//   brivane_startup_probe --first-frame the window's very first frame, whatever
//                                       it shows (the start screen)
//   --hwm                               prints the process's peak resident
//                                       memory (VmHWM, kB) to stdout at exit
//   --grab <file.png>                   saves the window as it is at that
//                                       frame (to look at what was measured)

#include "app_delegate.h"
#include "data_controllers/core_auth_controller.h"
#include "main_window.h"
#include "probe_exit.h"
#include "router/router.h"
#include "startup_trace.h"
#include "state/controller_registry.h"

#include <QQuickItem>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    AppDelegate app(argc, argv);
    brivane::startupMark("probe: application object made");
    const QStringList args = QCoreApplication::arguments();
    const bool dashboard = args.contains(QStringLiteral("--dashboard"));
    const bool settled = args.contains(QStringLiteral("--settled"));
    const bool hwm = args.contains(QStringLiteral("--hwm"));
    const bool firstFrame = args.contains(QStringLiteral("--first-frame"));
    const qsizetype grabAt = args.indexOf(QStringLiteral("--grab"));
    const QString grabFile = grabAt >= 0 && grabAt + 1 < args.size() ? args.at(grabAt + 1) : QString();
    const QString target = dashboard ? QStringLiteral("/dashboard") : QStringLiteral("/auth");

    auto &router = brivane::Router::instance();
    if (dashboard) {
        // The sign-in route's controller answers example mode by replacing
        // the stack with "/dashboard"; done here, inside the first stack
        // change, it happens before the root view exists.
        auto switched = std::make_shared<bool>(false);
        QObject::connect(&router, &brivane::Router::stackChanged, &app, [&router, switched] {
            if (*switched || router.currentPath() != QLatin1String("/auth"))
                return;
            *switched = true;
            if (auto *auth = brivane::Get::find<brivane::CoreAuthController>())
                auth->exampleModeToggle();
        });
    }

    MainWindow window;
    brivane::startupMark("probe: window made");
    // Ends the process on the spot, inside the frame it waits for (no queued
    // exit, no teardown): work a screen defers past its first frame (queued
    // with Qt.callLater from its own frameSwapped handler) is not counted.
    // The bare window ends the same way.
    auto framesWithCharts = std::make_shared<int>(0);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app,
                     [&window, &router, target, settled, hwm, grabFile, framesWithCharts, firstFrame] {
                         if (firstFrame && window.isVisible()) {
                             brivane::startupMark("probe: first frame presented");
                             if (!grabFile.isEmpty())
                                 window.grabWindow().save(grabFile);
                             brivane::bench::endAfterFrame(hwm);
                         }
                         if (!window.isVisible() || !window.rootObject() || router.currentPath() != target)
                             return;
                         // Settled: two frames drawn since the charts exist
                         // and the revenue card's waves (drawn on a worker
                         // thread) are in.
                         if (settled) {
                             auto *charts =
                                 window.rootObject()->findChild<QQuickItem *>(QStringLiteral("dashboardCharts"));
                             auto *waves =
                                 window.rootObject()->findChild<QQuickItem *>(QStringLiteral("revenueWaves"));
                             const bool wavesIn = !waves || waves->property("status").toInt() == 1; // Image.Ready
                             if (!charts || !charts->isVisible() || !wavesIn || ++*framesWithCharts < 2)
                                 return;
                         }
                         brivane::startupMark("probe: frame presented");
                         if (!grabFile.isEmpty())
                             window.grabWindow().save(grabFile);
                         brivane::bench::endAfterFrame(hwm);
                     });
    // A probe that never sees its screen (a machine whose settings say
    // otherwise) fails instead of hanging the benchmark.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    window.awakeFromNib();
    return app.exec();
}
