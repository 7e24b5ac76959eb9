import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A box filled with `color` when given, otherwise with `gradient`, otherwise
// with the default green gradient; inside, a flat transparent button showing
// the label. A press reports "<analyticsName> Button Click", then emits
// clicked().
Item {
    id: root

    property string analyticsName
    property color color: "transparent"
    property Gradient gradient: null
    property real radius: 0
    property real padding: AppTheme.r(8)
    // The label: an optional icon followed by a text, or any item put inside.
    property string text
    property string iconPath
    property color textColor: AppTheme.white
    property real fontSize: 14
    property int fontWeight: Font.DemiBold
    default property alias labelContent: customLabel.data
    readonly property alias pressed: button.pressed
    // What a screen reader says for the button: its text, or a name given by
    // a caller whose label is an item of its own.
    property string accessibleName: text
    property string accessibleDescription

    signal clicked()

    implicitWidth: Math.max(AppTheme.r(120), label.implicitWidth + padding * 2)
    implicitHeight: AppTheme.r(44)
    // The inner button takes the Tab stop (one stop per button); Enter on it
    // reaches the keys below.
    activeFocusOnTab: false

    Gradient {
        id: defaultGradient
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#70BFAF" }
        GradientStop { position: 1.0; color: "#6651A695" }
    }

    // Colour or gradient: a Rectangle given a colour drops its gradient, so
    // each fill has its own.
    Rectangle {
        objectName: "buttonFill"
        anchors.fill: parent
        visible: root.color.a > 0
        radius: root.radius
        color: root.color
        opacity: button.pressed ? 0.85 : 1.0
    }
    Rectangle {
        objectName: "buttonGradient"
        anchors.fill: parent
        visible: root.color.a === 0
        radius: root.radius
        gradient: root.gradient ? root.gradient : defaultGradient
        opacity: button.pressed ? 0.85 : 1.0
    }

    Button {
        id: button
        objectName: "customButton"
        anchors.fill: parent
        flat: true
        padding: root.padding
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        Accessible.name: root.accessibleName
        Accessible.description: root.accessibleDescription
        Accessible.onPressAction: root.press()
        background: Rectangle {
            radius: root.radius
            color: button.hovered ? AppTheme.hover : "transparent"
            FocusRing { shown: button.visualFocus || root.activeFocus }
        }
        contentItem: Item {
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight
            Row {
                id: label
                anchors.centerIn: parent
                spacing: AppTheme.r(8)
                visible: customLabel.children.length === 0
                TintedIcon {
                    visible: root.iconPath.length > 0
                    path: root.iconPath
                    tint: root.textColor
                    size: AppTheme.sp(18)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: root.text
                    color: root.textColor
                    font: AppTextStyle.largeText(root.fontSize, root.fontWeight)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item {
                id: customLabel
                anchors.fill: parent
            }
        }
        onClicked: root.press()
    }

    // The keyboard focus, on the button that takes it.
    function focusButton() { button.forceActiveFocus(Qt.TabFocusReason) }

    function press() {
        Analytics.buttonClick(root.analyticsName)
        root.clicked()
    }

    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()
}
