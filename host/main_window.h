#pragma once

#include <QQuickView>

#include <memory>

namespace brivane {
class AppEngine;
}

// The main window: a window holding the UI engine's view. awakeFromNib() sets
// it up once: the engine that loads App, the window's frame kept as
// designed, and the platform services App reaches by name.
class MainWindow : public QQuickView
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    void awakeFromNib();
    [[nodiscard]] brivane::AppEngine *engine() const { return m_engine.get(); }

private:
    void registerPlatformServices();

    std::unique_ptr<brivane::AppEngine> m_engine;
};
