#include "main_window.h"

#include "app_engine.h"
#include "platform/platform_services.h"
#include "platform/quick_window_manager.h"

#include <QGuiApplication>

MainWindow::MainWindow()
{
    // The window as designed: its size, title and the smallest size at
    // which the screens still lay out.
    setTitle(QStringLiteral("Brivane"));
    resize(1280, 800);
    setMinimumSize(QSize(800, 560));
}

MainWindow::~MainWindow() = default;

void MainWindow::awakeFromNib()
{
    // 1. The engine's view controller, which loads App.
    m_engine = std::make_unique<brivane::AppEngine>(this);
    // 2.-4. Putting the view in place must not move or resize the window.
    const QRect frame = geometry();
    setResizeMode(QQuickView::SizeRootObjectToView);
    setGeometry(frame);
    // 5. The platform services, by name, before App's main runs.
    registerPlatformServices();
    // 6. Start the application logic; it shows the window when ready.
    m_engine->run();
}

void MainWindow::registerPlatformServices()
{
    auto &services = brivane::PlatformServices::instance();
    // Device information, in-app review, package information, paths,
    // share sheet, preferences, URL launcher (and the credential store and
    // mail composer of the desktop), then the window manager of this window.
    services.setWindowManager(std::make_shared<brivane::QuickWindowManager>(this));
    services.registerDesktopServices(QGuiApplication::organizationName(), QGuiApplication::applicationName());
}
