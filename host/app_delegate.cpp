#include "app_delegate.h"

#include "app_engine.h"

AppDelegate::AppDelegate(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Brivane"));
    setApplicationName(QStringLiteral("Brivane"));
    setApplicationDisplayName(QStringLiteral("Brivane"));
    setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    // The application font before any window exists: a font added later
    // makes every window drop its font caches and lay out all its text again
    // at its next frame, which would be the first one.
    brivane::AppEngine::loadFonts();
}
