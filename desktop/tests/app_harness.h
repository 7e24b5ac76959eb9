#pragma once

// A fresh machine, a fresh process state and a scripted service for every
// test case: fake preferences and credential store, the controller registry
// and the route stack emptied, the translation store unloaded, and the REST
// client pointed at a scripted HTTPS peer (certificate checks on, trusting
// the test CA). With a window, the real host wiring: a QQuickView whose
// window manager and engine are the product's.

#include "app_engine.h"
#include "fake_platform.h"
#include "global_components/quick_dialog_presenter.h"
#include "helpers/preference_store.h"
#include "main.h"
#include "platform/quick_window_manager.h"
#include "router/route.h"
#include "router/router.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "test_https_peer.h"
#include "translations.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace brivane::testing {

inline const QJsonObject kUser{{"id", 7}, {"name", "Ada"}, {"email", "ada@example.com"}, {"language", "en"}};

struct AppHarness {
    FakePlatform platform;
    std::unique_ptr<TestHttpsPeer> peer;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<AppEngine> engine;
    // Extra answers by "METHOD path"; everything else gets an empty list.
    QHash<QByteArray, ScriptedResponse> answers;

    // `preferences` and `secrets` are what an earlier run left on the machine.
    void reset(const QVariantMap &preferences = {}, const QMap<QString, QString> &secrets = {})
    {
        engine.reset();
        view.reset();
        Router::instance().clear();
        QuickDialogPresenter::instance().closeAll();
        ControllerRegistry::instance().reset();
        AppRouter::rebuild();
        answers.clear();

        platform = FakePlatform{};
        platform.preferences->map = preferences;
        platform.credentials->secrets = secrets;
        platform.install();
        PreferenceStore::instance().resetForTests();
        allTranslations().resetForTests();
        startUpFlags() = StartUpFlags{};

        peer = std::make_unique<TestHttpsPeer>();
        peer->setHandler([this](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            const QByteArray key = request.method + ' ' + request.path;
            if (answers.contains(key))
                return answers.value(key);
            // The billing rules are one object, not a list.
            if (key == "GET /billing")
                return ScriptedResponse{200, QJsonDocument(QJsonObject{{"data", QJsonObject{{"projects", QJsonArray{}},
                                                                                          {"logs", QJsonArray{}}}}})
                                                 .toJson()};
            return ScriptedResponse{200, QJsonDocument(QJsonObject{{"data", QJsonArray{}}}).toJson()};
        });
        auto client = std::make_unique<Api>(peer->baseUrl());
        client->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        Api::setInstance(std::move(client));
    }

    void answer(const QByteArray &method, const QByteArray &path, int status, const QJsonObject &body)
    {
        answers.insert(method + ' ' + path, ScriptedResponse{status, QJsonDocument(body).toJson()});
    }

    // The start-up without a window: main() up to the mounted route stack.
    void startWithoutWindow() { QCoro::waitFor(brivane::main()); }

    // The host's start-up: a 1280 x 800 window whose QML root is mounted by
    // main() and shown by the window manager once ready.
    // `beforeRun` sees the window and the engine before main() starts.
    bool startWindow(const std::function<void()> &beforeRun = {})
    {
        view = std::make_unique<QQuickView>();
        view->resize(1280, 800);
        PlatformServices::instance().setWindowManager(std::make_shared<QuickWindowManager>(view.get()));
        engine = std::make_unique<AppEngine>(view.get());
        if (beforeRun)
            beforeRun();
        engine->run();
        if (!QTest::qWaitFor([this] { return engine->isMounted() && view->isExposed() && view->rootObject(); }, 10000))
            return false;
        return view->status() == QQuickView::Ready;
    }

    // What closing and starting the program again leaves: the preference
    // and credential stores of the machine, nothing in memory. The caller
    // points the REST client at its service again, as a new process would.
    void restartProgram()
    {
        engine.reset();
        view.reset();
        Router::instance().clear();
        QuickDialogPresenter::instance().closeAll();
        ControllerRegistry::instance().reset();
        AppRouter::rebuild();
        PreferenceStore::instance().resetForTests();
        allTranslations().resetForTests();
        startUpFlags() = StartUpFlags{};
    }

    void tearDown()
    {
        engine.reset();
        view.reset();
        Router::instance().clear();
        QuickDialogPresenter::instance().closeAll();
        ControllerRegistry::instance().reset();
        Api::setInstance(nullptr);
        peer.reset();
    }

    // --- finding and pressing things on screen ------------------------------

    QQuickItem *currentScreen() const
    {
        auto *stack = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("routerView"));
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    // Searches the visual tree (Repeater and view delegates are not always
    // QObject children of what shows them), visible items first.
    static QQuickItem *findItem(QQuickItem *root, const QString &name, bool visibleOnly)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && (!visibleOnly || child->isVisible()))
                return child;
            if (QQuickItem *found = findItem(child, name, visibleOnly))
                return found;
        }
        return nullptr;
    }

    QQuickItem *find(const QString &name, QQuickItem *in = nullptr) const
    {
        QQuickItem *root = in ? in : (view ? view->rootObject() : nullptr);
        if (QQuickItem *visible = findItem(root, name, true))
            return visible;
        return findItem(root, name, false);
    }

    static QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        if (!root)
            return out;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                out.append(child);
            out.append(findAll(child, name));
        }
        return out;
    }

    // Finds an item on the current screen (or, failing that, in the dialogs).
    QQuickItem *onScreen(const QString &name) const
    {
        if (QQuickItem *screen = currentScreen()) {
            if (QQuickItem *item = find(name, screen))
                return item;
        }
        return find(name, find(QStringLiteral("dialogLayer")));
    }

    // Scrolls every scrolling view that holds `item` until it is in sight,
    // as a user scrolls to a field below the fold before clicking it.
    static void bringIntoView(QQuickItem *item)
    {
        for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (!at->inherits("QQuickFlickable"))
                continue;
            auto *content = at->property("contentItem").value<QQuickItem *>();
            if (!content)
                continue;
            const QRectF rect = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
            const qreal top = at->property("contentY").toReal();
            const qreal maxY = std::max<qreal>(0, at->property("contentHeight").toReal() - at->height());
            qreal y = top;
            if (rect.bottom() > top + at->height())
                y = rect.bottom() - at->height();
            if (rect.top() < y)
                y = rect.top();
            at->setProperty("contentY", std::clamp<qreal>(y, 0, maxY));
        }
    }

    bool click(QQuickItem *item) const
    {
        if (!item || !item->isVisible())
            return false;
        bringIntoView(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    bool clickNamed(const QString &name) const { return click(onScreen(name)); }

    // The first shown item under `root` whose text is `text`.
    static QQuickItem *withText(QQuickItem *root, const QString &text)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = withText(child, text))
                return found;
        }
        return nullptr;
    }

    bool clickText(const QString &text) const { return click(withText(view->contentItem(), text)); }

    // Opens a form's drop-down with a click and clicks the entry showing `item`.
    bool choose(const QString &dropdown, const QString &item) const
    {
        if (!click(find(QStringLiteral("dropdown"), onScreen(dropdown))))
            return false;
        if (!QTest::qWaitFor([&] { return withText(view->contentItem(), item) != nullptr; }, 3000))
            return false;
        settle(); // the list's first layout
        return clickText(item);
    }

    // Scrolls the nearest scrolling view around `item` until the item is
    // wholly inside it, as a user does before clicking something below the
    // window's edge; true once it is shown and drawn.
    bool reveal(QQuickItem *item) const
    {
        // A layout that changed a moment ago is placed on the next frame:
        // measured before it, the item would be where it was.
        if (!item || !settle())
            return false;
        QQuickItem *scroll = item->parentItem();
        while (scroll && !(scroll->property("contentY").isValid() && scroll->property("contentHeight").isValid()))
            scroll = scroll->parentItem();
        if (scroll) {
            const QRectF at = item->mapRectToItem(scroll, QRectF(0, 0, item->width(), item->height()));
            if (at.top() < 0 || at.bottom() > scroll->height()) {
                const qreal most = std::max<qreal>(0, scroll->property("contentHeight").toReal() - scroll->height());
                const qreal y = scroll->property("contentY").toReal() + at.top() - scroll->height() / 3;
                scroll->setProperty("contentY", std::clamp<qreal>(y, 0, most));
            }
        }
        return settle();
    }

    // Scrolls `item` into view and clicks it.
    bool revealAndClick(QQuickItem *item) const { return reveal(item) && click(item); }

    // Types into a CustomTextFormField (its TextField).
    bool type(const QString &fieldName, const QString &text) const
    {
        QQuickItem *field = onScreen(fieldName);
        QQuickItem *input = field ? find(QStringLiteral("textField"), field) : nullptr;
        if (!input)
            return false;
        input->forceActiveFocus();
        input->setProperty("text", QString());
        for (const QChar ch : text)
            QTest::keyClick(view.get(), ch.toLatin1());
        return input->property("text").toString() == text;
    }

    // Runs everything already queued (zero timers, queued calls, deferred
    // deletions), so a test can check that nothing further happens.
    static void drainEvents()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    // Waits until the route stack's transition has ended and a frame has
    // been drawn since, so what is grabbed or dragged is what a user sees.
    bool settle() const
    {
        if (!view || !view->rootObject())
            return false;
        QQuickItem *stack = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("routerView"));
        if (stack && !QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 5000))
            return false;
        QSignalSpy frame(view.get(), &QQuickWindow::frameSwapped);
        view->update();
        return frame.wait(2000) || !frame.isEmpty();
    }

    QString screenName() const
    {
        QQuickItem *screen = currentScreen();
        return screen ? screen->objectName() : QString();
    }

    // Saves the window as it is now; the PNGs land beside the test binary.
    QString screenshot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("BRIVANE_SCREENSHOT_DIR", QDir::currentPath() + "/screenshots");
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        settle();
        const QImage image = view->grabWindow();
        return image.save(path) ? path : QString();
    }
};

} // namespace brivane::testing
