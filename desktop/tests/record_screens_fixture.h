#pragma once

// What the client and project screen tests share: a real offscreen window
// over the in-memory record service, and the ways a user finds, reads and
// operates what is on screen.

#include "app_harness.h"
#include "record_service.h"

#include <QQuickItem>
#include <QTest>

namespace brivane::testing {

class RecordScreensFixture
{
protected:
    AppHarness app;
    RecordService service;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    // A signed-in user (stored session) on the dashboard, with the
    // service's records loaded.
    bool start()
    {
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        service.install(app);
        if (!app.startWindow())
            return false;
        return QTest::qWaitFor([this] { return app.screenName() == QLatin1String("dashboardScreen"); }, 10000);
    }

    void open(const QString &route, const QString &screen)
    {
        router().push(route);
        QTRY_COMPARE(app.screenName(), screen);
    }

    // Anything on screen, dialogs and sheets (the window's overlay) included.
    QQuickItem *inWindow(const QString &name) const
    {
        return AppHarness::findItem(app.view->contentItem(), name, true);
    }

    // An item of the topmost dialog (dialogs stack over each other).
    QQuickItem *topDialogItem(const QString &name) const
    {
        const auto all = AppHarness::findAll(app.find(QStringLiteral("dialogLayer")), name);
        return all.isEmpty() ? nullptr : all.last();
    }
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    QList<QQuickItem *> visibleCards(const QString &name) const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), name)) {
            if (card->isVisible() && card->y() >= 0)
                out.append(card);
        }
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    }
    QStringList cardTitles(const QString &name) const
    {
        QStringList titles;
        for (QQuickItem *card : visibleCards(name))
            titles.append(card->property("title").toString());
        return titles;
    }
    QQuickItem *card(const QString &name, const QString &title) const
    {
        for (QQuickItem *c : visibleCards(name)) {
            if (c->property("title").toString() == title)
                return c;
        }
        return nullptr;
    }

    int requestCount(const QByteArray &method, const QByteArray &path) const
    {
        int n = 0;
        for (const auto &request : app.peer->requests())
            n += request.method == method && request.path == path ? 1 : 0;
        return n;
    }
    QJsonObject lastBody(const QByteArray &method, const QByteArray &path) const
    {
        QJsonObject body;
        for (const auto &request : app.peer->requests()) {
            if (request.method == method && request.path == path)
                body = request.jsonBody();
        }
        return body;
    }

    // One value of a sent record, top level or in its "fields" list.
    static QJsonValue field(const QJsonObject &body, const QString &key)
    {
        return RecordService::flatten(body).value(key);
    }

    QString errorUnder(const QString &field)
    {
        QQuickItem *error = app.find(QStringLiteral("errorText"), app.onScreen(field));
        return error ? error->property("text").toString() : QString();
    }

    // Opens a date field and turns its wheels to the date.
    bool pickDate(QQuickItem *field, QDate date)
    {
        if (!app.click(app.find(QStringLiteral("dateBox"), field)))
            return false;
        if (!QTest::qWaitFor([&] { return inWindow("yearWheel") != nullptr; }, 3000))
            return false;
        inWindow("yearWheel")->setProperty("currentIndex", date.year() - 2000);
        inWindow("monthWheel")->setProperty("currentIndex", date.month() - 1);
        inWindow("dayWheel")->setProperty("currentIndex", date.day() - 1);
        if (!app.click(inWindow("datePickerSelect")))
            return false;
        return QTest::qWaitFor([&] { return inWindow("yearWheel") == nullptr; }, 3000);
    }

    void keys(QKeySequence sequence)
    {
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(app.view.get(), combination.key(), combination.keyboardModifiers());
    }

    void shot(const QString &name)
    {
        QVERIFY(!app.screenshot(name).isEmpty());
    }

    void useLanguage(const QString &code) { QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(code))); }

};

} // namespace brivane::testing
