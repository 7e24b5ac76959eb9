#pragma once

#include "platform/platform_services.h"

#include <QPointer>
#include <QQuickWindow>

namespace brivane {

// The desktop window manager over the main QQuickWindow. The window stays
// hidden until it has something to draw (the engine's start screen, or the
// root view mounted and ready), so the user never sees an empty frame; then
// the start-up callback shows and focuses it.
class QuickWindowManager final : public WindowManager
{
public:
    explicit QuickWindowManager(QQuickWindow *window);

    QCoro::Task<void> ensureInitialized() override;
    void waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    // Linux and Windows window managers draw the shadow of decorated windows
    // themselves; Qt only lets a window opt out. Turning it on therefore
    // clears the opt-out flag, which is all a toolkit can do here.
    QCoro::Task<void> setHasShadow(bool shadow) override;

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace brivane
