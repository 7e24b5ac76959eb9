#include "app_delegate.h"

AppDelegate::AppDelegate(int &argc, char **argv)
    : QGuiApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Brivane"));
    setApplicationName(QStringLiteral("Brivane"));
    setApplicationDisplayName(QStringLiteral("Brivane"));
    setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
