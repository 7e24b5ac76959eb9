import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The bar at the top of a page, one of the AppbarType kinds:
// "withLeading", "withTrailing", "onlyTitle", "withTwoIcon", "withSupport".
Rectangle {
    id: root

    property string type: "withLeading"
    property string title
    property string trailingIcon
    property color titleColor: AppTheme.white
    property color iconColor: AppTheme.white
    property color backgroundColor: AppTheme.background
    // The quiet line saying where the account's changes stand, at the right
    // of every bar (it hides itself while nobody is signed in).
    property bool showSyncIndicator: type !== "withSupport"
    // What the trailing icon does, said in its tooltip (it has no text).
    property string trailingToolTip: type === "withTwoIcon" && trailingIcon.length === 0
                                     ? Tr.text("tipMoreOptions", Tr.revision) : ""

    // What a screen reader says for the trailing icon (settings, more...).
    property string trailingName: effectiveTrailingIcon.indexOf("more_vert") >= 0 ? Tr.text("moreOptions", Tr.revision)
                                : effectiveTrailingIcon.indexOf("settings") >= 0 ? Tr.text("settings", Tr.revision) : ""
    signal leadingTapped()
    signal trailingTapped()

    readonly property string effectiveTrailingIcon:
        trailingIcon.length > 0 ? trailingIcon : (type === "withTwoIcon" ? "assets/icons/more_vert.svg" : "")

    width: parent ? parent.width : implicitWidth
    implicitHeight: AppTheme.r(48)
    height: implicitHeight
    color: type === "withSupport" ? "transparent" : backgroundColor

    // Chevron and title: the leading part of "withLeading" and "withTwoIcon".
    Item {
        id: leading
        objectName: "appBarLeading"
        visible: root.type === "withLeading" || root.type === "withTwoIcon"
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(8)
        anchors.verticalCenter: parent.verticalCenter
        width: leadingRow.implicitWidth
        height: parent.height
        Row {
            id: leadingRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.r(6)
            TintedIcon {
                path: "assets/icons/chevron_left.svg"
                tint: root.iconColor
                size: AppTheme.r(22)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: root.title
                color: root.titleColor
                font: AppTextStyle.largeText(16, Font.Bold)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        ClickArea {
            objectName: "appBarLeadingArea"
            // The chevron and title are text on the bar: the hand says they
            // act, a tinted box around them would only look stuck.
            hoverTint: false
            // Wider than the text, never taller: a detail screen's tabs sit
            // right under the bar.
            anchors.leftMargin: -AppTheme.r(4)
            anchors.rightMargin: -AppTheme.r(4)
            radius: AppTheme.r(6)
            toolTip: root.title.length > 0 ? "" : Tr.text("tipBack", Tr.revision)
            // The reader's back button (it has the focus): "Back", then the title.
            accessibleName: Tr.text("goBack", Tr.revision)
            accessibleDescription: root.title
            onActivated: root.leadingTapped()
        }
    }

    // The title alone: "withTrailing" (at the left) and "onlyTitle".
    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: root.type === "withTrailing" || root.type === "onlyTitle"
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(16)
        anchors.right: syncIndicator.left
        anchors.rightMargin: syncIndicator.width > 0 ? AppTheme.r(8) : 0
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: root.type === "withTrailing" ? root.titleColor : AppTheme.white
        font: AppTextStyle.largeText(16, Font.Bold)
        elide: Text.ElideRight
    }

    SyncIndicator {
        id: syncIndicator
        active: root.showSyncIndicator
        anchors.right: trailing.visible ? trailing.left : parent.right
        anchors.rightMargin: trailing.visible ? AppTheme.r(4) : AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        // What the leading chevron and title leave free, within its own limit.
        maximumWidth: Math.min(AppTheme.r(400), Math.max(0, (trailing.visible ? trailing.x : root.width)
                               - (leading.visible ? leading.x + leading.width : 0) - AppTheme.r(16)))
    }

    Item {
        id: trailing
        objectName: "appBarTrailing"
        visible: (root.type === "withTrailing" || root.type === "withTwoIcon") && root.effectiveTrailingIcon.length > 0
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        width: AppTheme.r(32)
        height: width
        property alias iconPath: trailingIconItem.path
        TintedIcon {
            id: trailingIconItem
            anchors.centerIn: parent
            path: root.effectiveTrailingIcon
            tint: root.iconColor
            size: AppTheme.r(22)
        }
        ClickArea {
            objectName: "appBarTrailingArea"
            radius: width / 2
            toolTip: root.trailingToolTip
            accessibleName: root.trailingName.length > 0 ? root.trailingName : root.trailingToolTip
            onActivated: root.trailingTapped()
        }
    }

    Text {
        visible: root.type === "withSupport"
        anchors.centerIn: parent
        text: Tr.text("appBarSupportTitle", Tr.revision)
        color: AppTheme.white
        font: AppTextStyle.largeText(14)
    }
}
