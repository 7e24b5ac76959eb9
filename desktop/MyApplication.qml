import QtQuick
import Brivane.App

// The root view: the design canvas scaled to the window, the route stack,
// then the dialogs and the notice above every screen.
Item {
    id: root
    objectName: "myApplication"

    // The screen-adaptation wrapper: rebuilt (rescaled) when the window size changes.
    onWidthChanged: ScreenUtil.setWindowSize(width, height)
    onHeightChanged: ScreenUtil.setWindowSize(width, height)
    Component.onCompleted: ScreenUtil.setWindowSize(width, height)

    // The theme draws its sizes from the scale object.
    Binding { target: AppTheme; property: "scaleText"; value: ScreenUtil.scaleText }
    Binding { target: AppTheme; property: "scaleRadius"; value: ScreenUtil.scaleRadius }
    Binding { target: AppTheme; property: "scaleWidth"; value: ScreenUtil.scaleWidth }
    Binding { target: AppTheme; property: "scaleHeight"; value: ScreenUtil.scaleHeight }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    RouterView {
        id: routerView
        objectName: "routerView"
        anchors.fill: parent
        focus: true
    }

    DialogLayer {
        objectName: "dialogLayer"
    }

    Snackbar {}
}
