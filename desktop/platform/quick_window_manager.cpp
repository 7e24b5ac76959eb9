#include "platform/quick_window_manager.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <memory>

namespace brivane {

QuickWindowManager::QuickWindowManager(QQuickWindow *window)
    : m_window(window)
{
}

QCoro::Task<void> QuickWindowManager::ensureInitialized()
{
    // The host created the window before the application logic started.
    co_return;
}

void QuickWindowManager::waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready)
{
    auto fire = [ready = std::move(ready)]() { ready(); };
    auto *view = qobject_cast<QQuickView *>(m_window.data());
    // Something to draw: the start screen the engine put up (any item in the
    // window), or the root view loaded.
    const bool hasContent = view && !view->contentItem()->childItems().isEmpty();
    if (!view || hasContent || view->status() == QQuickView::Ready || view->status() == QQuickView::Error) {
        QTimer::singleShot(0, fire);
        return;
    }
    // Ready once the root view's QML has been loaded; an error shows the
    // window too, so a broken build does not look like a hung process.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view, &QQuickView::statusChanged, view,
                                   [connection, fire](QQuickView::Status status) {
                                       if (status != QQuickView::Ready && status != QQuickView::Error)
                                           return;
                                       QObject::disconnect(*connection);
                                       QTimer::singleShot(0, fire);
                                   });
}

QCoro::Task<void> QuickWindowManager::show()
{
    if (m_window)
        m_window->show();
    co_return;
}

QCoro::Task<void> QuickWindowManager::focus()
{
    if (m_window)
        m_window->requestActivate();
    co_return;
}

QCoro::Task<void> QuickWindowManager::setHasShadow(bool shadow)
{
    if (m_window)
        m_window->setFlag(Qt::NoDropShadowWindowHint, !shadow);
    co_return;
}

} // namespace brivane
