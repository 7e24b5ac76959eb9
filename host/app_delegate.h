#pragma once

#include <QApplication>

// The application object. Its one addition: once the last window has closed,
// the program ends. A QApplication (Qt Widgets) rather than a plain GUI
// application, because the tracker's status icon and its menu
// (QSystemTrayIcon, QMenu) are widgets and need one.
class AppDelegate : public QApplication
{
    Q_OBJECT
public:
    AppDelegate(int &argc, char **argv);

    // Asked whether closing the last window ends the program: always yes.
    [[nodiscard]] static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};
