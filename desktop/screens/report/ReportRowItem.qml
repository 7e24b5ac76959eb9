import QtQuick
import Brivane.App

// One line of the report: a client (with its totals), a project, or one of
// a project's periods; time billed, time not billed, amount.
Rectangle {
    id: root
    property string kind
    property string title
    property string billable
    property string nonBillable
    property string amount
    readonly property bool isClient: kind === "client"
    readonly property bool isProject: kind === "project"
    readonly property bool isHeader: kind === "header"
    readonly property real indent: isClient || isHeader ? 0 : isProject ? AppTheme.r(12) : AppTheme.r(28)

    // Column titles may take two lines in a narrow window ("Faturalanabilir
    // süre"); the figures below them never wrap.
    implicitHeight: isClient ? AppTheme.r(40)
                  : isHeader ? Math.max(AppTheme.r(24), headerBillable.implicitHeight + AppTheme.r(6),
                                        headerNonBillable.implicitHeight + AppTheme.r(6))
                  : AppTheme.r(30)
    color: isClient ? AppTheme.panel : "transparent"
    radius: AppTheme.r(6)

    Row {
        anchors.fill: parent
        anchors.leftMargin: AppTheme.r(10)
        anchors.rightMargin: AppTheme.r(10)
        spacing: AppTheme.r(8)
        readonly property real figures: Math.min(width * 0.62, AppTheme.r(420))

        Paragraph {
            objectName: "rowTitle"
            width: parent.width - parent.figures - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            // Only the title steps in: the figures stay in their columns.
            leftPadding: root.indent
            text: root.title
            maxLines: 1
            fontSize: root.isClient ? 14 : 13
            fontWeight: root.isClient || root.isProject ? Font.DemiBold : Font.Normal
            color: root.kind === "period" ? AppTheme.lightGrey : AppTheme.white
        }
        Paragraph {
            id: headerBillable
            objectName: "rowBillable"
            // A column title breaks between words only; a word longer than
            // its column makes the title's font smaller instead.
            wrapMode: root.isHeader ? Text.WordWrap : Text.Wrap
            fontSizeMode: root.isHeader ? Text.HorizontalFit : Text.FixedSize
            verticalAlignment: root.isHeader ? Text.AlignBottom : Text.AlignVCenter
            minimumPixelSize: AppTheme.r(7)
            width: parent.figures * 0.32
            anchors.verticalCenter: root.isHeader ? undefined : parent.verticalCenter
            anchors.bottom: root.isHeader ? parent.bottom : undefined
            horizontalAlignment: Text.AlignRight
            text: root.billable
            color: root.isHeader ? AppTheme.mutedText : AppTheme.lightGrey
            maxLines: root.isHeader ? 2 : 1
            fontSize: root.isHeader ? 10 : 12
        }
        Paragraph {
            id: headerNonBillable
            objectName: "rowNonBillable"
            // A column title breaks between words only; a word longer than
            // its column makes the title's font smaller instead.
            wrapMode: root.isHeader ? Text.WordWrap : Text.Wrap
            fontSizeMode: root.isHeader ? Text.HorizontalFit : Text.FixedSize
            verticalAlignment: root.isHeader ? Text.AlignBottom : Text.AlignVCenter
            minimumPixelSize: AppTheme.r(7)
            width: parent.figures * 0.33
            anchors.verticalCenter: root.isHeader ? undefined : parent.verticalCenter
            anchors.bottom: root.isHeader ? parent.bottom : undefined
            horizontalAlignment: Text.AlignRight
            text: root.nonBillable
            maxLines: root.isHeader ? 2 : 1
            fontSize: root.isHeader ? 10 : 12
            color: AppTheme.mutedText
        }
        Paragraph {
            objectName: "rowAmount"
            width: parent.figures * 0.35 - 2 * parent.spacing
            anchors.verticalCenter: root.isHeader ? undefined : parent.verticalCenter
            anchors.bottom: root.isHeader ? parent.bottom : undefined
            horizontalAlignment: Text.AlignRight
            text: root.amount
            maxLines: 1
            fontSize: root.isHeader ? 10 : 12
            fontWeight: root.isHeader ? Font.Normal : root.isClient ? Font.Bold : Font.DemiBold
            color: root.isHeader ? AppTheme.mutedText : AppTheme.secondary
        }
    }
}
