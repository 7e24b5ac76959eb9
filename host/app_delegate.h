#pragma once

#include <QGuiApplication>

// The application object. Its one addition: once the last window has closed,
// the program ends.
class AppDelegate : public QGuiApplication
{
    Q_OBJECT
public:
    AppDelegate(int &argc, char **argv);

    // Asked whether closing the last window ends the program: always yes.
    [[nodiscard]] static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};
