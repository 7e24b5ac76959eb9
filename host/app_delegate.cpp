#include "app_delegate.h"

AppDelegate::AppDelegate(int &argc, char **argv)
    : QGuiApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Brivane"));
    setApplicationName(QStringLiteral("Brivane"));
    setApplicationDisplayName(QStringLiteral("Brivane"));
    setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    // The application font comes after the first frame (the start screen has
    // no text), before the root view builds any: see brivane::main().
}
