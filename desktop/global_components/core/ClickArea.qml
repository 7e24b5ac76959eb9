import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// What makes a drawn item act like a button for the mouse and the keyboard
// alike: the pointing hand over it, a hover tint, a place in the Tab order
// with the theme's focus ring, Enter / Return / Space doing what a click
// does, and a tooltip (shown on hover and while focused) for icons that
// carry no text of their own. Fills its parent; `activated` is the click.
MouseArea {
    id: area
    property string toolTip
    property bool hoverTint: true
    // What a reader hears for it. An area that takes the keyboard focus is
    // the reader's control too (a reader announces what has the focus), so
    // the item it fills names it here, with its role and description, and
    // carries no accessible part of its own.
    property string accessibleName: toolTip
    property string accessibleDescription
    // A second way to the action of a control beside it (the splash's arrow
    // beside its button): left out of the tree, so a reader meets the
    // action once.
    property bool repeatsAControl: false
    property real radius: parent && parent.radius !== undefined ? parent.radius : 0
    signal activated()

    anchors.fill: parent
    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    activeFocusOnTab: enabled
    onClicked: area.activated()
    // A reader meets it as a button named by its tooltip (a use with text of
    // its own names it so), and its press action is the click. Without a
    // name it stays out of the tree: the card it fills, which then takes
    // the keyboard focus itself, is the control a reader meets.
    Accessible.role: Accessible.Button
    Accessible.name: area.repeatsAControl ? "" : area.accessibleName
    Accessible.description: area.accessibleDescription
    Accessible.ignored: !Accessible.name
    Accessible.focusable: true
    Accessible.onPressAction: if (area.enabled) area.activated()
    Keys.onReturnPressed: area.activated()
    Keys.onEnterPressed: area.activated()
    Keys.onSpacePressed: area.activated()

    HintTip {
        text: area.toolTip
        shown: area.containsMouse || area.activeFocus
        forKeyboard: area.activeFocus
    }

    Rectangle {
        anchors.fill: parent
        radius: area.radius
        color: AppTheme.hover
        visible: area.hoverTint && area.containsMouse && area.enabled
    }
    FocusRing {
        radius: area.radius
        shown: area.activeFocus
    }
}
