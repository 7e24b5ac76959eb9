import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A progress spinner in the middle of the page; screens use it as their own
// loading state too.
Item {
    BusyIndicator {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        running: visible
        width: AppTheme.r(40)
        height: width
        palette.dark: AppTheme.accent
    }
}
