#pragma once

#include <QGuiApplication>

// The application object. Its one addition: once the last window has closed,
// the program ends. A plain GUI application: nothing in the program is a
// widget (the status icon and its menu are offered over D-Bus, the charts
// are Qt Quick items), so Qt Widgets is neither loaded nor set up.
class AppDelegate : public QGuiApplication
{
    Q_OBJECT
public:
    AppDelegate(int &argc, char **argv);

    // Asked whether closing the last window ends the program: always yes.
    [[nodiscard]] static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};
