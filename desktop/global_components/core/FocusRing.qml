import QtQuick
import Brivane.App

// The theme's focus indicator, the same on every control: a ring on the
// inner edge of its parent while `shown` (the parent's keyboard focus by
// default). Drawn inside the parent, so lists and panels that clip their
// content never cut it off.
Rectangle {
    property bool shown: parent ? parent.activeFocus : false
    anchors.fill: parent
    radius: parent && parent.radius !== undefined ? parent.radius : 0
    color: "transparent"
    border.width: AppTheme.focusWidth
    border.color: AppTheme.focus
    visible: shown
    z: 100
}
