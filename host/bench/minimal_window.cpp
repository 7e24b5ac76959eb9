// The floor: a minimal Qt Quick window (one QML rectangle in a QQuickView)
// that exits after its first frame. --hwm prints its peak resident memory
// (VmHWM, kB) to stdout at exit, as the start-up probe does.
//
// Built a second time as minimal_quick_window_qapplication, the same window
// under a QApplication (Qt Widgets loaded and set up): the difference is
// what Widgets costs any start-up that needs them.

#include "probe_exit.h"

#ifdef BRIVANE_MINIMAL_WITH_QAPPLICATION
#include <QApplication>
using Application = QApplication;
#else
#include <QGuiApplication>
using Application = QGuiApplication;
#endif
#include <QQuickView>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const bool hwm = QCoreApplication::arguments().contains(QStringLiteral("--hwm"));
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/minimal.qml")));
    view.resize(1280, 800);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [hwm] { brivane::bench::endAfterFrame(hwm); });
    view.show();
    return app.exec();
}
