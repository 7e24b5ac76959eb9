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

    // While a dialog is open the screens behind it take neither clicks nor
    // the keyboard; when the last one closes, the focus goes back to where it
    // was on the screen.
    RouterView {
        id: routerView
        objectName: "routerView"
        anchors.fill: parent
        focus: true
        enabled: !dialogLayer.visible
    }

    // While a screen reader listens and a dialog or a sheet is open, the page
    // behind it is drawn as a still picture and the page itself hidden, so
    // the reader finds only what the user can act on; it comes back as the
    // modal closes.
    readonly property bool pageBehindModal: ScreenReader.active && ScreenReader.modalShown
    onPageBehindModalChanged: {
        if (pageBehindModal) {
            routerView.grabToImage(result => {
                if (!root.pageBehindModal)
                    return
                pageStill.source = result.url
                routerView.visible = false
            })
        } else {
            routerView.visible = true
            pageStill.source = ""
        }
    }
    Image {
        id: pageStill
        objectName: "pageStill"
        anchors.fill: parent
        visible: !routerView.visible
        Accessible.ignored: true
    }

    DialogLayer {
        id: dialogLayer
        objectName: "dialogLayer"
        onVisibleChanged: if (!visible) routerView.forceActiveFocus()
    }

    Snackbar {}
}
