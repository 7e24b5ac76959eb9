import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brivane.App

// "/report": time and money per client, project and period, billable and
// non-billable apart, with totals per currency, and the export of what is
// shown. Opened from the menu, a client or a project.
ScreenBase {
    id: root
    objectName: "reportScreen"
    readonly property ReportPageController page: Controllers.reportPage(root.routeKey)

    Component.onCompleted: if (root.page) root.page.open(root.routeParameters)
    handlesEscape: true
    onEscapePressed: if (root.page) root.page.back()

    MainLayout {
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                type: "withLeading"
                title: Tr.text("reports", Tr.revision)
                onLeadingTapped: if (root.page) root.page.back()
            }
        }

        ScreenFlickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.implicitHeight + AppTheme.r(32)

            Column {
                id: content
                x: AppTheme.r(16)
                y: AppTheme.r(16)
                width: scroller.width - 2 * AppTheme.r(16)
                spacing: AppTheme.r(12)

                ReportFilterBar {
                    width: parent.width
                    page: root.page
                }

                // Totals: billed time, time kept out of billing, one amount per currency.
                Flow {
                    id: totalsFlow
                    objectName: "reportTotals"
                    width: parent.width
                    spacing: AppTheme.r(10)
                    // All the figures on one line where they fit, two a line where not.
                    readonly property int count: 2 + (root.page ? root.page.totals.length : 0)
                    readonly property int perLine: width > AppTheme.r(150) * count ? count : 2
                    readonly property real cardWidth: (width - (perLine - 1) * spacing) / perLine
                    ReportTotalCard {
                        objectName: "reportBillableTotal"
                        width: totalsFlow.cardWidth
                        title: Tr.text("reportBillableTime", Tr.revision)
                        value: root.page ? root.page.billableTotal : ""
                    }
                    ReportTotalCard {
                        objectName: "reportNonBillableTotal"
                        width: totalsFlow.cardWidth
                        title: Tr.text("reportNonBillableTime", Tr.revision)
                        value: root.page ? root.page.nonBillableTotal : ""
                    }
                    Repeater {
                        model: root.page ? root.page.totals : []
                        ReportTotalCard {
                            objectName: "reportAmountTotal" + index
                            width: totalsFlow.cardWidth
                            title: Tr.text("reportAmountTotal", Tr.revision)
                            value: modelData.amount
                            accent: true
                        }
                    }
                }

                ReportExportBar {
                    width: parent.width
                    page: root.page
                }

                Paragraph {
                    objectName: "reportEmpty"
                    visible: root.page ? root.page.entryCount === 0 : false
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    topPadding: AppTheme.r(24)
                    text: Tr.text("reportNoEntries", Tr.revision)
                    color: AppTheme.mutedText
                    fontSize: 14
                }

                Column {
                    objectName: "reportRows"
                    width: parent.width
                    spacing: AppTheme.r(2)
                    ReportRowItem {
                        objectName: "reportColumns"
                        visible: root.page ? root.page.entryCount > 0 : false
                        width: content.width
                        kind: "header"
                        billable: Tr.text("reportBillableTime", Tr.revision)
                        nonBillable: Tr.text("reportNonBillableTime", Tr.revision)
                        amount: Tr.text("reportAmountTotal", Tr.revision)
                    }
                    Repeater {
                        model: root.page ? root.page.rows : []
                        ReportRowItem {
                            width: content.width
                            kind: modelData.kind
                            title: modelData.title
                            billable: modelData.billable
                            nonBillable: modelData.nonBillable
                            amount: modelData.amount
                        }
                    }
                }
            }
        }
    }
}
