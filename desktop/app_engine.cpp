#include "app_engine.h"

#include "global_components/quick_dialog_presenter.h"
#include "global_components/screen_util.h"
#include "global_components/tinted_icon_provider.h"
#include "main.h"
#include "router/router.h"
#include "services/first_screen_gate.h"
#include "startup_trace.h"
#include "translations.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickStyle>
#include <QQuickView>
#include <QResource>
#include <QSet>
#include <QTimer>

#include <QCoroSignal>

#include <coroutine>
#include <functional>
#include <memory>

namespace brivane {

namespace {
AppEngine *g_current = nullptr;

const QString rootViewUrl = QStringLiteral("qrc:/Brivane/App/MyApplication.qml");

// The start screen: the page background and the program's logo, from plain
// Qt Quick items only. It lives outside the module's folder, so loading it
// reads no qmldir and imports neither Qt Quick Controls nor our types: its
// frame costs what a bare Qt Quick window's does.
const QByteArray startScreenQml = QByteArrayLiteral(R"(import QtQuick
Rectangle {
    objectName: "startScreen"
    anchors.fill: parent
    color: "#181A20"
    Image {
        readonly property int side: Math.round(Math.min(parent.width, parent.height) * 0.16)
        anchors.centerIn: parent
        width: side
        height: side
        sourceSize.width: side
        sourceSize.height: side
        source: "qrc:/app/app.brivane.Brivane.svg"
    }
}
)");

// Builds the root view behind the start screen in slices of a few
// milliseconds, each from a fresh turn of the event loop: between slices the
// window keeps answering (it is moved, resized, exposed) and keeps its frame,
// and the root view is complete in about the time a synchronous build takes
// (the window's own controller would build only a third of each 60 Hz frame).
} // namespace

class StartUpIncubation final : public QQmlIncubationController
{
public:
    // `done` runs (from the event loop) each time nothing is left to build.
    StartUpIncubation(QObject *context, std::function<void()> done)
        : m_context(context)
        , m_done(std::move(done))
    {
        m_turn.setInterval(0);
        QObject::connect(&m_turn, &QTimer::timeout, [this] { incubateFor(kSliceMs); });
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0) {
            m_turn.start();
        } else {
            m_turn.stop();
            QTimer::singleShot(0, m_context, m_done);
        }
    }

private:
    static constexpr int kSliceMs = 12;
    QTimer m_turn;
    QPointer<QObject> m_context;
    std::function<void()> m_done;
};

namespace {

class RootViewIncubator final : public QQmlIncubator
{
public:
    RootViewIncubator()
        : QQmlIncubator(QQmlIncubator::Asynchronous)
    {
    }
    std::function<void(Status)> onStatus;

protected:
    void statusChanged(Status status) override
    {
        if (onStatus)
            onStatus(status);
    }
};

// Awaits the end of an incubation. The awaiting coroutine resumes from a
// fresh turn of the event loop, never inside the status callback: that runs
// within the incubation controller's own slice, and what follows the await
// ends both the incubator and the controller.
struct IncubationDone {
    RootViewIncubator &incubator;
    [[nodiscard]] bool await_ready() const noexcept { return !incubator.isLoading(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        incubator.onStatus = [handle](QQmlIncubator::Status status) {
            if (status != QQmlIncubator::Loading)
                QMetaObject::invokeMethod(qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
    }
    void await_resume() const noexcept {}
};

// The root view's state: its initialisation hook installs the locale callback,
// which does nothing because screens take up a new language as they rebuild
// (they bind to the translation store's revision).
void initRootViewState()
{
    allTranslations().setOnLocaleChangedCallback([] {});
}

// Whether the system's own fonts already hold the four Inter weights the
// screens use (Debian's fonts-inter carries the very files we ship). The font
// matcher picks the installed files then anyway, so registering our copies
// would only parse four more fonts before the first frame.
bool systemHasInter()
{
    const QString family = QStringLiteral("Inter");
    if (!QFontDatabase::hasFamily(family))
        return false;
    QSet<int> weights;
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString &style : styles) {
        if (!QFontDatabase::italic(family, style))
            weights.insert(QFontDatabase::weight(family, style));
    }
    return weights.contains(QFont::Normal) && weights.contains(QFont::Medium) && weights.contains(QFont::DemiBold)
        && weights.contains(QFont::Bold);
}
} // namespace

int AppEngine::registerShippedFonts()
{
    int registered = 0;
    for (const char *face : {"Regular", "Medium", "SemiBold", "Bold"}) {
        const QString path = QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(face));
        // The faces are stored uncompressed in the library: handed over in
        // place, they are read from the mapped file instead of being copied
        // to the heap first (a megabyte for the four).
        const QResource resource(path);
        const QByteArray data = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : QByteArray();
        const int id = data.isEmpty() ? QFontDatabase::addApplicationFont(path)
                                      : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0)
            qCWarning(lcStartup).noquote() << "could not load font" << path;
        else
            ++registered;
    }
    return registered;
}

void AppEngine::loadFonts()
{
    static bool loaded = false;
    if (!loaded && !systemHasInter())
        registerShippedFonts();
    loaded = true;
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

AppEngine::AppEngine(QQuickView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    g_current = this;
    startupMark("engine: start");
    // This window will draw a first screen: the requests that can wait for
    // it do (opened in mountRootView).
    FirstScreenGate::close();
    // Our components draw themselves; the Basic style is the one that takes
    // every colour from them without native look in between.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlEngine *engine = view->engine();
    // Modules without the 6.5 resource policy live under qrc:/<URI as path>/.
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(TintedIconProvider::providerId, new TintedIconProvider());

    auto &presenter = QuickDialogPresenter::instance();
    auto &router = Router::instance();
    NavigationSeam::setInstance(&router);
    router.setOverlayCloser([&presenter] { return presenter.closeTopmost(); });

    view->setTitle(QStringLiteral("Brivane"));
    view->setColor(QColor(0x18, 0x1A, 0x20));
    view->setResizeMode(QQuickView::SizeRootObjectToView);

    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(view, &QQuickWindow::frameSwapped, this, [this, once] {
        disconnect(*once);
        m_firstFrame = true;
        startupMark("first frame presented");
        Q_EMIT firstFrame();
    });
    showStartScreen();
    startupMark("engine: ready");
}

void AppEngine::showStartScreen()
{
    QQmlComponent component(m_view->engine());
    component.setData(startScreenQml, QUrl(QStringLiteral("qrc:/startup/StartScreen.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        // The window still opens on its background colour.
        qCWarning(lcStartup).noquote() << "start screen:" << component.errorString();
        return;
    }
    item->setParentItem(m_view->contentItem());
    item->setParent(m_view->contentItem());
    m_startScreen = item;
}

void AppEngine::dropStartScreen()
{
    if (!m_startScreen)
        return;
    // The root view is in the window from this same turn of the event loop,
    // so the next frame draws it in the start screen's place: no frame shows
    // neither, and none draws both.
    m_startScreen->setVisible(false);
    m_startScreen->deleteLater();
}

QCoro::Task<void> AppEngine::untilFirstFrame(std::chrono::milliseconds patience)
{
    if (!m_view || m_firstFrame)
        co_return;
    QPointer<AppEngine> self(this);
    co_await qCoro(this, &AppEngine::firstFrame, patience);
    if (self && !self->m_firstFrame)
        qCInfo(lcStartup) << "no frame presented yet; start-up goes on without waiting for it";
}

void AppEngine::handBackIncubation()
{
    if (!m_incubation)
        return;
    if (m_incubation->incubatingObjectCount() > 0)
        return;
    if (m_view && m_view->engine()->incubationController() == m_incubation.get())
        m_view->engine()->setIncubationController(m_view->incubationController());
    m_incubation.reset();
}

AppEngine::~AppEngine()
{
    if (m_incubation && m_view && m_view->engine()->incubationController() == m_incubation.get())
        m_view->engine()->setIncubationController(m_view->incubationController());
    if (g_current == this)
        g_current = nullptr;
}

AppEngine *AppEngine::current()
{
    return g_current;
}

void AppEngine::run()
{
    brivane::main();
}

void AppEngine::mountWithoutView(const QString &initialRoute)
{
    initRootViewState();
    Router::instance().start(initialRoute);
}

QCoro::Task<void> AppEngine::mountRootView(QString initialRoute)
{
    mountWithoutView(initialRoute);
    startupMark("root view: route stack started");
    QPointer<AppEngine> self(this);
    if (m_view) {
        QPointer<QQuickView> view = m_view;
        // The scale object learns the window's size before anything is built:
        // the first screen is then laid out once, at its final scale, instead
        // of at the design canvas' scale and again (every size binding, every
        // text) when the root item takes the window's size.
        ScreenUtil::instance().setWindowSize(view->width(), view->height());
        QQmlEngine *engine = view->engine();
        const QUrl url(rootViewUrl);
        // Owned by the view from setContent on, as a component it loads itself.
        auto *component = new QQmlComponent(engine, url, QQmlComponent::Asynchronous, view);
        while (component->isLoading())
            co_await qCoro(component, &QQmlComponent::statusChanged);
        if (!self || !view)
            co_return;
        startupMark("root view: types loaded");
        QObject *root = nullptr;
        if (component->isReady()) {
            // Handed back to the window once nothing started meanwhile (a
            // screen's asynchronous loader) is left to build.
            m_incubation = std::make_unique<StartUpIncubation>(this, [this] { handBackIncubation(); });
            engine->setIncubationController(m_incubation.get());
            RootViewIncubator incubator;
            incubator.setInitialProperties(
                {{QStringLiteral("width"), view->width()}, {QStringLiteral("height"), view->height()}});
            component->create(incubator);
            co_await IncubationDone{incubator};
            if (!self || !view) {
                delete incubator.object();
                co_return;
            }
            if (incubator.isReady())
                root = incubator.object();
            else
                qCWarning(lcStartup).noquote() << "root view:" << incubator.errors();
        } else {
            qCWarning(lcStartup).noquote() << "root view:" << component->errorString();
        }
        // An error leaves the view in its Error status, and the window open.
        view->setContent(url, component, root);
        dropStartScreen();
        // The first screen is drawn at the next frame; a window that is not
        // drawn (minimised, no display) holds nothing back past a moment.
        auto opened = std::make_shared<QMetaObject::Connection>();
        *opened = connect(view, &QQuickWindow::frameSwapped, this, [opened] {
            disconnect(*opened);
            startupMark("first screen presented");
            FirstScreenGate::open();
        });
        QTimer::singleShot(std::chrono::seconds(2), this, [] { FirstScreenGate::open(); });
    } else {
        FirstScreenGate::open();
    }
    startupMark("root view: loaded");
    m_mounted = true;
    Q_EMIT mounted();
}

} // namespace brivane
