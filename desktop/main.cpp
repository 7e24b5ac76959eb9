#include "main.h"
#include "router/route_names.h"

#include "app_engine.h"
#include "controllers/bindings/mobile_start_up_bindings.h"
#include "controllers/bindings/start_up.h"
#include "helpers/shared_preference.h"
#include "platform/platform_services.h"
#include "services/service_choice.h"
#include "startup_trace.h"
#include "translations.h"

#include <QDebug>

namespace brivane {

StartUpFlags &startUpFlags()
{
    static StartUpFlags flags;
    return flags;
}

QString initialRoute(bool isLoggedin, bool isFirstSeen)
{
    if (isLoggedin)
        return Routes::loading;
    return isFirstSeen ? Routes::splash : Routes::auth;
}

QCoro::Task<void> setPreferredOrientations()
{
    co_return;
}

QCoro::Task<void> main()
{
    // 1. The engine bindings: the QML engine and its types exist as soon as
    //    the host made its view (AppEngine); nothing else to prepare here.
    auto &platform = PlatformServices::instance();

    // 2. The window manager.
    co_await platform.windowManager().ensureInitialized();

    // 3. Show the window once it is ready; start-up goes on meanwhile.
    if (platform.isDesktop()) {
        platform.windowManager().waitUntilReadyToShow([]() -> QCoro::Task<void> {
            auto &wm = PlatformServices::instance().windowManager();
            co_await wm.show();
            co_await wm.focus();
            co_await wm.setHasShadow(true);
        });
    }

    // The window's first frame (the start screen) comes before anything it
    // does not show: the controllers below read the credential store and
    // set up TLS for their first requests, and the root view loads Qt Quick
    // Controls and every screen's types.
    startupMark("main: window manager ready");
    if (auto *engine = AppEngine::current()) {
        co_await engine->untilFirstFrame();
        // The application font, after the first frame (which has no text)
        // and before any text is built: a font set once a window holds text
        // makes it drop its font caches and lay all of it out again at its
        // next frame. Looking for the system's Inter reads the whole font
        // database.
        AppEngine::loadFonts();
        startupMark("main: fonts registered");
    }

    // 4. The service the user chose (its address, trust and session), before
    //    anything asks it, then every long-lived controller, before any
    //    flag is read, so the first screen finds them all.
    co_await ServiceChoice::restore();
    CoreStartUpBindings().dependencies();
    startupMark("main: data controllers registered");
    MobileStartUpBindings().dependencies();
    startupMark("main: start-up bindings done");

    // 5.-6. Orientations; the light overlay style has no desktop counterpart.
    co_await setPreferredOrientations();

    // 7.-8. The flags.
    SharedPreference preferences;
    auto &flags = startUpFlags();
    flags.isFirstSeen = co_await preferences.getSeen();
    flags.isLoggedin = co_await preferences.getLogedIn();

    // 9. The saved language ("" loads English).
    const QString language = co_await allTranslations().getPreferredLanguage();
    co_await allTranslations().init(language);
    startupMark("main: flags and language read");

    // 10. Every later start is not the first one.
    co_await preferences.setSeen();
    startupMark("main: first start recorded");

    // 11. The root view.
    const QString route = initialRoute(flags.isLoggedin, flags.isFirstSeen);
    if (auto *engine = AppEngine::current())
        co_await engine->mountRootView(route);
    else
        AppEngine::mountWithoutView(route);
}

} // namespace brivane
