#pragma once

// Every screen a user can reach, opened the way a user reaches it: the
// visitor's screens without a session, the record screens with the sample
// records of example mode, and the settings signed in. The window tests that
// look at every screen (sizes, accessibility) walk this one list, so a new
// route is looked at by all of them once it is added here.

#include "app_harness.h"
#include "data_controllers/core_auth_controller.h"
#include "global_components/quick_dialog_presenter.h"
#include "settings_test_support.h"
#include "sync_fixture.h"

#include <QTemporaryDir>

#include <functional>

namespace brivane::testing {

struct WalkStop {
    QStringList routes; // pushed in order over the group's base
    QString name;       // for messages and screenshot names
};

struct WalkGroup {
    QString base;
    QList<WalkStop> stops;
};

inline const QList<WalkStop> &visitorStops()
{
    static const QList<WalkStop> stops{
        {{"/splash"}, "splash"},
        {{"/onboarding"}, "onboarding"},
        {{"/auth"}, "auth"},
        {{"/sign_up"}, "sign-up"},
        {{"/login"}, "login"},
        {{"/forgot_password"}, "forgot-password"},
        {{"/service_choice"}, "service-choice"},
    };
    return stops;
}

inline const QList<WalkStop> &exampleStops()
{
    static const QList<WalkStop> stops{
        {{"/dashboard"}, "dashboard"},
        {{"/client_list"}, "client-list"},
        {{"/create_client"}, "create-client"},
        {{"/client_list", "/client_detail?client_id=121212"}, "client-detail"},
        {{"/client_list", "/client_detail?client_id=121212", "/edit_client?client_id=121212"}, "edit-client"},
        {{"/project_list"}, "project-list"},
        {{"/create_project"}, "create-project"},
        {{"/project_list", "/project_detail?project_id=121212"}, "project-detail"},
        {{"/project_list", "/project_detail?project_id=121212", "/edit_project?project_id=121212"}, "edit-project"},
        {{"/transaction_list"}, "transaction-list"},
        {{"/create_transaction"}, "create-transaction"},
        {{"/transaction_list", "/edit_transaction?transaction_id=121213"}, "edit-transaction"},
        {{"/create_log_project_list"}, "project-picker"},
        {{"/create_log"}, "tracker"},
        {{"/settings"}, "restricted"},
        {{"/suggest_feature_list"}, "suggestions"},
        {{"/report"}, "report"},
        {{"/change_password"}, "change-password"},
    };
    return stops;
}

// Opens `stop` over `base` and waits until its screen is the one shown and
// drawn; false (with the route in the test's log) when it never is.
inline bool openStop(AppHarness &app, const QString &base, const WalkStop &stop)
{
    Router::instance().replaceAll(base);
    for (const QString &route : stop.routes) {
        if (route != base)
            Router::instance().push(route);
        if (!QTest::qWaitFor(
                [&] {
                    return app.currentScreen()
                        && app.currentScreen()->property("routeName").toString() == Router::instance().currentPath();
                },
                5000)) {
            qWarning("route %s never showed its screen", qPrintable(route));
            return false;
        }
    }
    return app.settle();
}

inline bool switchLanguage(AppHarness &app, const QString &language)
{
    return QCoro::waitFor(allTranslations().setNewLanguage(language)) && app.settle();
}

// Runs `visit` on every stop in `language`: the visitor's screens, then the
// example's, then the signed-in settings. `visit` returns false to stop.
inline bool walkEveryScreen(AppHarness &app, const QString &language,
                            const std::function<bool(const QString &name)> &visit)
{
    app.reset({{"seen", true}});
    if (!app.startWindow() || !switchLanguage(app, language))
        return false;
    for (const WalkStop &stop : visitorStops()) {
        if (!openStop(app, QStringLiteral("/auth"), stop) || !visit(stop.name))
            return false;
    }
    Get::find<CoreAuthController>()->exampleModeToggle();
    if (!QTest::qWaitFor([] { return Router::instance().routes() == QStringList{"/dashboard"}; }, 5000))
        return false;
    for (const WalkStop &stop : exampleStops()) {
        if (!openStop(app, QStringLiteral("/dashboard"), stop) || !visit(stop.name))
            return false;
    }
    app.tearDown();
    // Signed in, the account's store is kept in a data folder of the walk's own.
    static QTemporaryDir data;
    if (!startSignedIn(app, QStringLiteral("/settings"), [&] { app.platform.paths->tempDir = data.path(); })
        || !switchLanguage(app, language))
        return false;
    if (!visit(QStringLiteral("settings")))
        return false;
    // The changes an outage set aside, as their list shows them.
    if (!QTest::qWaitFor([] { return sync::store() != nullptr; }, 5000) || !sync::setAsideSamples())
        return false;
    return openStop(app, QStringLiteral("/settings"), {{QStringLiteral("/pending-changes")}, QStringLiteral("pending-changes")})
           && visit(QStringLiteral("pending-changes"));
}

// Opens a dialog showing the part `name` (with `properties`, as its callers
// hand them over) and waits until its content is loaded; the content's
// loader, or null when it never loads.
inline QQuickItem *showDialogPart(AppHarness &app, const QString &name, const QVariantMap &properties = {})
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->contentComponent = name;
    request->contentProperties = properties;
    request->title = name;
    request->confirmText = QStringLiteral("OK");
    request->confirm = [] { QuickDialogPresenter::instance().closeDialog(); };
    showCommonDialog(request);
    QQuickItem *content = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            content = app.onScreen(QStringLiteral("dialogContent"));
            return content && content->property("status").toInt() == 1 /* Loader.Ready */;
        },
        5000);
    return loaded ? content : nullptr;
}

} // namespace brivane::testing
