#include "app_delegate.h"

AppDelegate::AppDelegate(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Brivane"));
    setApplicationName(QStringLiteral("Brivane"));
    setApplicationDisplayName(QStringLiteral("Brivane"));
    setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
