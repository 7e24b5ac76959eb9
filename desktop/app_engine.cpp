#include "app_engine.h"

#include "global_components/quick_dialog_presenter.h"
#include "global_components/screen_util.h"
#include "global_components/tinted_icon_provider.h"
#include "main.h"
#include "router/router.h"
#include "startup_trace.h"
#include "translations.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QResource>
#include <QSet>

#include <memory>

namespace brivane {

namespace {
AppEngine *g_current = nullptr;

const QString rootViewUrl = QStringLiteral("qrc:/Brivane/App/MyApplication.qml");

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
    loadFonts();
    startupMark("engine: fonts registered");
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

    startupMark("engine: ready");
    if (lcStartup().isDebugEnabled()) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(view, &QQuickWindow::frameSwapped, this, [once] {
            startupMark("first frame presented");
            disconnect(*once);
        });
    }
}

AppEngine::~AppEngine()
{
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

void AppEngine::mountRootView(const QString &initialRoute)
{
    mountWithoutView(initialRoute);
    startupMark("root view: route stack started");
    if (m_view) {
        // The scale object learns the window's size before anything is built:
        // the first screen is then laid out once, at its final scale, instead
        // of at the design canvas' scale and again (every size binding, every
        // text) when the root item takes the window's size.
        ScreenUtil::instance().setWindowSize(m_view->width(), m_view->height());
        m_view->setSource(QUrl(rootViewUrl));
    }
    startupMark("root view: loaded");
    m_mounted = true;
    Q_EMIT mounted();
}

} // namespace brivane
