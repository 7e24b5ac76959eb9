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
//   --signed-in                         a start with a kept session: waits on
//                                       "/dashboard" until it shows the
//                                       user's figures (the transactions are
//                                       listed and the balance is computed),
//                                       then quits normally (so a store
//                                       filled by this start is closed)
//   --stay                              does not end at that frame: the
//                                       program runs on (peerbench reads its
//                                       memory later and ends it itself)
//   --keep-session <service> <ca.pem> <user id> <token>
//                                       writes a session as a sign-in to that
//                                       service would keep it (the service
//                                       chosen, its authority trusted, the
//                                       token in the credential store, the
//                                       signed-in flag) and quits
//
// At the frame it waits for, it writes "probe: frame presented at <ms>" to
// stderr: CLOCK_REALTIME in ms, so a script can subtract the moment it
// started the program.

#include "app_delegate.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/transaction_controller.h"
#include "helpers/shared_preference.h"
#include "platform/platform_services.h"
#include "services/service_choice.h"
#include "services/service_trust.h"
#include "translations.h"
#include "main_window.h"
#include "probe_exit.h"
#include "router/router.h"
#include "startup_trace.h"
#include "state/controller_registry.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QSslCertificate>
#include <QTimer>

#include <ctime>
#include <memory>

namespace {

long long realtimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QCoro::Task<int> keepSession(QStringList args)
{
    const QUrl service(args.at(0));
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(args.at(1));
    if (!service.isValid() || authority.isEmpty())
        co_return 2;
    if (!brivane::PinnedAuthorities(brivane::PinnedAuthorities::defaultPath()).pin(service, authority.constFirst()))
        co_return 3;
    if (!co_await brivane::ServiceChoice::use(service))
        co_return 4;
    brivane::SharedPreference preferences;
    const bool kept = co_await preferences.setToken(QStringLiteral("Bearer ") + args.at(3))
                      && co_await preferences.setUserId(args.at(2)) && co_await preferences.setLoggedIn(true)
                      && co_await preferences.setSeen();
    co_return kept ? 0 : 5;
}

// The dashboard shows the user's own figures: records listed and the
// balance computed (it needs the currency list too).
bool showsFigures(QQuickItem *root)
{
    auto *transactions = brivane::Get::find<brivane::TransactionController>();
    auto *balance = root->findChild<QQuickItem *>(QStringLiteral("balanceText"));
    if (!transactions || transactions->transactions().empty() || !balance)
        return false;
    const QString loading = brivane::allTranslations().text(QStringLiteral("loading")) + QStringLiteral("...");
    return balance->property("text").toString() != loading;
}

} // namespace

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
    const bool signedIn = args.contains(QStringLiteral("--signed-in"));
    const bool stay = args.contains(QStringLiteral("--stay"));
    const QString target = dashboard || signedIn ? QStringLiteral("/dashboard") : QStringLiteral("/auth");

    const qsizetype keepAt = args.indexOf(QStringLiteral("--keep-session"));
    if (keepAt >= 0) {
        if (keepAt + 4 >= args.size())
            return 2;
        brivane::PlatformServices::instance().registerDesktopServices(QGuiApplication::organizationName(),
                                                                      QGuiApplication::applicationName());
        return QCoro::waitFor(keepSession(args.mid(keepAt + 1, 4)));
    }

    auto &router = brivane::Router::instance();
    // Where a signed-in start spends its time, in the milestones: the route
    // changes, and the first frame that lists the user's transactions.
    QObject::connect(&router, &brivane::Router::stackChanged, &app, [&router] {
        brivane::startupMark(qPrintable(QStringLiteral("probe: route ") + router.currentPath()));
    });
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
    auto done = std::make_shared<bool>(false);
    auto listed = std::make_shared<bool>(false);
    // At the measured frame: the moment, the picture, then the end (or not).
    auto reached = [&window, hwm, grabFile, stay, signedIn, done](const char *mark) {
        *done = true;
        brivane::startupMark(mark);
        std::fprintf(stderr, "probe: frame presented at %lld\n", realtimeMs());
        if (!grabFile.isEmpty())
            window.grabWindow().save(grabFile);
        if (stay) {
            if (hwm)
                std::printf("%ld\n", brivane::bench::peakResidentKiB());
            std::fflush(stdout);
            std::fflush(stderr);
            return;
        }
        if (signedIn) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        brivane::bench::endAfterFrame(hwm);
    };
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app,
                     [&window, &router, target, settled, signedIn, framesWithCharts, firstFrame, done, listed, reached] {
                         if (*done)
                             return;
                         if (firstFrame && window.isVisible()) {
                             reached("probe: first frame presented");
                             return;
                         }
                         if (!window.isVisible() || !window.rootObject() || router.currentPath() != target)
                             return;
                         if (signedIn && !*listed) {
                             auto *transactions = brivane::Get::find<brivane::TransactionController>();
                             if (transactions && !transactions->transactions().empty()) {
                                 *listed = true;
                                 brivane::startupMark("probe: a frame with the transactions listed");
                             }
                         }
                         if (signedIn && !showsFigures(window.rootObject()))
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
                         reached("probe: frame presented");
                     });
    // A probe that never sees its screen (a machine whose settings say
    // otherwise) fails instead of hanging the benchmark.
    QTimer::singleShot(30000, &app, [done] {
        if (!*done)
            QCoreApplication::exit(2);
    });
    window.awakeFromNib();
    return app.exec();
}
