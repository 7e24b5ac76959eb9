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
    // Behind a drop-down's open list the page keeps the keyboard (the
    // drop-down answers the arrows and Enter, and would close its list were
    // the page hidden), so it is made transparent instead: a reader is told
    // it is not showing, and the still picture stands in for it.
    readonly property bool pageBehindModal: ScreenReader.active && ScreenReader.modalShown
    readonly property bool pageBehindList: ScreenReader.active && ScreenReader.listOpen
    onPageBehindModalChanged: showPage()
    onPageBehindListChanged: showPage()
    function showPage() {
        if (!root.pageBehindModal && !root.pageBehindList) {
            routerView.visible = true
            routerView.opacity = 1
            pageStill.source = ""
            return
        }
        const hide = () => {
            routerView.visible = !root.pageBehindModal
            routerView.opacity = root.pageBehindModal ? 1 : 0
        }
        if (pageStill.source.toString().length > 0) {
            hide()
            return
        }
        routerView.grabToImage(result => {
            if (!root.pageBehindModal && !root.pageBehindList)
                return
            pageStill.source = result.url
            hide()
        })
    }
    Image {
        id: pageStill
        objectName: "pageStill"
        anchors.fill: parent
        visible: !routerView.visible || routerView.opacity === 0
        Accessible.ignored: true
    }

    DialogLayer {
        id: dialogLayer
        objectName: "dialogLayer"
        onVisibleChanged: if (!visible) routerView.forceActiveFocus()
    }

    Snackbar {}
}
