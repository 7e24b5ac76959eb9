import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The dialog view of a common or message dialog: panel colour, rounded
// corners, scrolling content, no wider than the request's width (or the
// window). With a cancel action the two buttons share the row; without it
// the confirm button sits alone in the middle. Neither button closes the
// dialog by itself: the caller's actions do.
Rectangle {
    id: root
    property DialogHandle handle
    property real availableWidth: parent ? parent.width : 400
    property real availableHeight: parent ? parent.height : 400

    readonly property real margin: AppTheme.r(16)
    width: Math.min(handle && handle.maxWidth > 0 ? handle.maxWidth : availableWidth - 2 * margin,
                    availableWidth - 2 * margin)
    height: Math.min(Math.ceil(body.implicitHeight) + buttons.height + 3 * margin + 2, availableHeight - 2 * margin)
    radius: AppTheme.r(12)
    color: AppTheme.panel
    Accessible.role: Accessible.Dialog
    Accessible.name: handle ? handle.title : ""
    Accessible.description: handle ? handle.contentText : ""

    // Clicks on the panel never reach the dimmed background behind it.
    MouseArea {
        // Only keeps clicks from reaching what lies behind; not a control.
        readonly property bool blocksClicks: true
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: root.margin
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        Column {
            id: body
            width: scroller.width
            spacing: AppTheme.r(10)
            Text {
                objectName: "dialogTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                width: parent.width
                visible: text.length > 0
                // A caller may ask for a larger headline (titleFontSize, titleBold).
                readonly property var props: root.handle ? root.handle.contentProperties : ({})
                text: root.handle ? root.handle.title : ""
                color: AppTheme.white
                font: AppTextStyle.largeText(props.titleFontSize !== undefined ? props.titleFontSize * 0.8 : 17, props.titleBold === false ? Font.Normal : Font.Bold)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "dialogMessage"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                visible: root.handle && root.handle.contentComponent.length === 0 && text.length > 0
                text: root.handle ? root.handle.contentText : ""
                color: AppTheme.lightGrey
                font: AppTextStyle.largeText(13)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // A caller may cap the message's lines (maximumLineCount); the rest is elided.
                readonly property var props: root.handle ? root.handle.contentProperties : ({})
                maximumLineCount: props.maximumLineCount !== undefined ? props.maximumLineCount : 1000
                elide: Text.ElideRight
            }
            Loader {
                objectName: "dialogContent"
                width: parent.width
                active: root.handle && root.handle.contentUrl.length > 0
                source: active ? root.handle.contentUrl : ""
                onLoaded: {
                    const props = root.handle.contentProperties
                    for (const key in props)
                        item[key] = props[key]
                }
            }
        }
    }

    Item {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.margin
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * root.margin
        height: AppTheme.r(38)
        readonly property real gap: AppTheme.r(10)
        readonly property bool twoButtons: root.handle !== null && root.handle.hasCancel

        DialogButton {
            objectName: "dialogCancel"
            visible: buttons.twoButtons
            width: (buttons.width - buttons.gap) / 2
            text: root.handle ? root.handle.cancelText : ""
            onClicked: root.handle.cancel()
        }
        DialogButton {
            objectName: "dialogConfirm"
            width: buttons.twoButtons ? (buttons.width - buttons.gap) / 2
                                      : Math.min(buttons.width, Math.max(implicitWidth, buttons.width * 0.5))
            x: buttons.twoButtons ? buttons.width - width : (buttons.width - width) / 2
            text: root.handle ? root.handle.confirmText : ""
            onClicked: root.handle.confirm()
        }
    }
}
