#pragma once

// What the settings and suggestion window tests share: a signed-in start on
// the dashboard, texts by key, and reading what a tile or card shows.

#include "app_harness.h"
#include "controllers/bindings/dashboard_hand_off.h"
#include "data_controllers/core_auth_controller.h"

#include <QJsonArray>

#include <functional>

namespace brivane::testing {

inline QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

inline QJsonObject suggestionJson(qint64 id, const QString &title, qint64 count, bool voted,
                                  const QString &author = QStringLiteral("someone@example.com"))
{
    return {{"id", id},
            {"title", title},
            {"description", title + QStringLiteral(" described in more words")},
            {"count", count},
            {"isVoted", voted},
            {"user", QJsonObject{{"id", 3}, {"email", author}}}};
}

// The hand-off that moves a new session to "/dashboard", taken away: these
// tests start where they test, so the dashboard (another area's screen,
// with its own tests) never has to be built for them.
inline void withoutDashboardHandOff()
{
    if (auto *session = Get::find<CoreAuthController>())
        delete session->findChild<DashboardHandOff *>(QStringLiteral("dashboardHandOff"));
}

// Ada signed in with a session the service confirms, the window on `route`
// (the only route of the stack). `script` adds the service's answers.
inline bool startSignedIn(AppHarness &app, const QString &route = QStringLiteral("/settings"),
                          const std::function<void()> &script = {}, QVariantMap preferences = {})
{
    preferences.insert(QStringLiteral("seen"), false);
    app.reset(preferences, {{QStringLiteral("token"), QStringLiteral("Bearer t0k3n")}});
    app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
    app.answer("POST", "/set-user-fields", 200, QJsonObject{{"result", true}});
    if (script)
        script();
    if (!app.startWindow())
        return false;
    withoutDashboardHandOff();
    // The sign-in screens check the stored session as they start; once its
    // user is there, the session has also switched to the user's language.
    auto *session = Get::find<CoreAuthController>();
    if (!QTest::qWaitFor([&] { return session->getUser() && session->getUser()->id; }, 10000))
        return false;
    Router::instance().replaceAll(route);
    return QTest::qWaitFor([&] { return Router::instance().routes() == QStringList{route} && app.settle(); }, 10000);
}

// The text an item shows, through its "text" property.
inline QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// An item of the topmost dialog (dialogs stack over each other).
inline QQuickItem *inTopDialog(const AppHarness &app, const QString &name)
{
    const auto all = AppHarness::findAll(app.find(QStringLiteral("dialogLayer")), name);
    return all.isEmpty() ? nullptr : all.last();
}

// Types into the several-line area of a CustomTextFormField.
inline bool typeInArea(const AppHarness &app, const QString &fieldName, const QString &text)
{
    QQuickItem *field = app.onScreen(fieldName);
    QQuickItem *input = field ? app.find(QStringLiteral("textArea"), field) : nullptr;
    if (!input)
        return false;
    input->forceActiveFocus();
    input->setProperty("text", QString());
    for (const QChar ch : text)
        QTest::keyClick(app.view.get(), ch.toLatin1());
    return input->property("text").toString() == text;
}

// Lets the requests still under way (list reloads a sign-in started, a vote)
// reach their end, so none is left waiting on a client the next case
// replaces: the service has gone quiet for a few rounds.
inline void settleNetwork(const AppHarness &app)
{
    if (!app.peer)
        return;
    // Every request the client started has its answer: none under way.
    if (!QTest::qWaitFor([] { return Api::instance().requestsUnderway() == 0; }, 5000))
        qWarning() << "requests still under way after 5 s:" << Api::instance().requestsUnderway();
    AppHarness::drainEvents();
}

// The requests of one method and path, in arrival order.
inline QList<RecordedRequest> requestsTo(const AppHarness &app, const QByteArray &method, const QByteArray &path)
{
    QList<RecordedRequest> out;
    for (const auto &request : app.peer->requests()) {
        if (request.method == method && request.path == path)
            out.append(request);
    }
    return out;
}

} // namespace brivane::testing
