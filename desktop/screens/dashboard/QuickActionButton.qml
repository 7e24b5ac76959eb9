import QtQuick
import Brivane.App

// A large quick-action button: an icon (or any item given as `leading`),
// a text and a chevron.
CustomButton {
    id: root
    property string label
    property string leadingIcon
    property Component leading: null

    implicitHeight: AppTheme.r(64)
    accessibleName: label
    // What the icon, the gaps and the chevron take of the button's width, and
    // whether the label fits beside them in `buttonWidth` without breaking a
    // word or needing more than two lines.
    readonly property real decorationWidth: AppTheme.r(12) + AppTheme.r(30) + AppTheme.r(10) + AppTheme.r(6)
                                            + AppTheme.r(18) + AppTheme.r(10)
    function labelFits(buttonWidth) {
        const room = buttonWidth - decorationWidth
        const words = label.split(/\s+/)
        let widest = 0
        for (const word of words)
            widest = Math.max(widest, labelMetrics.advanceWidth(word))
        return widest <= room && labelMetrics.advanceWidth(label) <= 2 * room * 0.9
    }
    FontMetrics {
        id: labelMetrics
        font: AppTextStyle.largeText(14, Font.DemiBold)
    }
    radius: AppTheme.r(10)
    color: AppTheme.panel

    Item {
        anchors.fill: parent
        Loader {
            id: lead
            x: AppTheme.r(12)
            anchors.verticalCenter: parent.verticalCenter
            width: AppTheme.r(30)
            height: width
            sourceComponent: root.leading ? root.leading : iconLead
        }
        Component {
            id: iconLead
            TintedIcon { path: root.leadingIcon; tint: AppTheme.accent; size: AppTheme.r(26) }
        }
        Text {
            anchors.left: lead.right
            anchors.leftMargin: AppTheme.r(10)
            anchors.right: chevron.left
            anchors.rightMargin: AppTheme.r(6)
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: AppTheme.white
            font: AppTextStyle.largeText(14, Font.DemiBold)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        TintedIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.r(10)
            anchors.verticalCenter: parent.verticalCenter
            path: "assets/icons/chevron_right.svg"
            tint: AppTheme.lightGrey
            size: AppTheme.r(18)
        }
    }
}
