// The floor: a minimal Qt Quick window (one QML rectangle in a QQuickView)
// that exits after its first frame. --hwm prints its peak resident memory
// (VmHWM, kB) to stdout at exit, as the start-up probe does.

#include "probe_exit.h"

#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool hwm = QCoreApplication::arguments().contains(QStringLiteral("--hwm"));
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/minimal.qml")));
    view.resize(1280, 800);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [hwm] { brivane::bench::endAfterFrame(hwm); });
    view.show();
    return app.exec();
}
