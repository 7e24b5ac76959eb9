import QtQuick
import Brivane.App

// A bar chart drawn with plain Qt Quick items: the title, the legend, a value
// axis from 0 to `maxValue` with its grid lines, one category per slot along
// the bottom and, in each slot, one bar per set side by side. Each set is a
// BarChartSet (its label, colour and values, one per category).
Item {
    id: chart
    property string title
    property font titleFont: AppTextStyle.largeText(12)
    property color titleColor: AppTheme.white
    property var categories: []
    property list<BarChartSet> sets
    property real maxValue: 1
    property int tickCount: 5
    property int decimals: 0
    property bool legendVisible: true
    property int legendFontSize: 10
    property int valueFontSize: 9
    property int categoryFontSize: 9
    // Labels turned by this angle (degrees, negative: rising to the right)
    // fit a narrow slot whole instead of being cut.
    property real categoryAngle: 0
    property color labelColor: AppTheme.lightGrey
    property color gridColor: "#3A3F4B"
    property color axisColor: "#8A8F9B"

    readonly property int slots: categories.length
    readonly property real margin: AppTheme.r(16)
    // The widest value label decides where the plot begins.
    readonly property real valueLabelWidth: valueMetrics.advanceWidth + AppTheme.r(6)
    readonly property real categoryLabelHeight: categoryAngle === 0
        ? categoryMetrics.height + AppTheme.r(6)
        : widestCategory.width * Math.abs(Math.sin(categoryAngle * Math.PI / 180)) + categoryMetrics.height + AppTheme.r(6)

    function valueText(value) { return Number(value).toFixed(decimals) }

    TextMetrics {
        id: valueMetrics
        font.pixelSize: AppTheme.sp(chart.valueFontSize)
        text: chart.valueText(chart.maxValue)
    }
    TextMetrics {
        id: categoryMetrics
        font.pixelSize: AppTheme.sp(chart.categoryFontSize)
        text: "0"
    }
    Text {
        id: widestCategory
        visible: false
        font.pixelSize: AppTheme.sp(chart.categoryFontSize)
        text: chart.categories.reduce((a, b) => String(b).length > String(a).length ? String(b) : String(a), "")
    }

    Text {
        id: titleText
        anchors.top: parent.top
        anchors.topMargin: chart.margin * 1.5
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 2 * chart.margin)
        elide: Text.ElideRight
        text: chart.title
        color: chart.titleColor
        font: chart.titleFont
    }

    Row {
        id: legend
        anchors.top: titleText.bottom
        anchors.topMargin: chart.legendVisible ? AppTheme.r(10) : 0
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.r(10)
        visible: chart.legendVisible
        height: visible ? implicitHeight : 0
        Repeater {
            model: chart.legendVisible ? chart.sets : []
            Row {
                required property BarChartSet modelData
                spacing: AppTheme.r(4)
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: AppTheme.r(8)
                    height: width
                    color: modelData.color
                }
                Text {
                    text: modelData.label
                    color: chart.labelColor
                    font.pixelSize: AppTheme.sp(chart.legendFontSize)
                }
            }
        }
    }

    Item {
        id: plot
        objectName: "barChartPlot"
        x: chart.margin + chart.valueLabelWidth
        y: legend.y + legend.height + AppTheme.r(18)
        width: Math.max(0, chart.width - x - chart.margin * 1.5)
        height: Math.max(0, chart.height - y - chart.margin - chart.categoryLabelHeight)
        readonly property real slotWidth: chart.slots > 0 ? width / chart.slots : width

        // Grid lines and value labels, from 0 at the bottom to the maximum.
        Repeater {
            model: Math.max(2, chart.tickCount)
            Item {
                required property int index
                readonly property real fraction: index / (Math.max(2, chart.tickCount) - 1)
                y: plot.height * (1 - fraction)
                width: plot.width
                Rectangle {
                    visible: index > 0
                    width: parent.width
                    height: 1
                    color: chart.gridColor
                }
                Rectangle {
                    x: -AppTheme.r(4)
                    width: AppTheme.r(4)
                    height: 1
                    color: chart.axisColor
                }
                Text {
                    anchors.right: parent.left
                    anchors.rightMargin: AppTheme.r(6)
                    anchors.verticalCenter: parent.top
                    text: chart.valueText(chart.maxValue * fraction)
                    color: chart.labelColor
                    font.pixelSize: AppTheme.sp(chart.valueFontSize)
                }
            }
        }

        // The slots: a tick between categories, the bars, the label below.
        Repeater {
            model: chart.slots
            Item {
                id: slot
                required property int index
                x: index * plot.slotWidth
                width: plot.slotWidth
                height: plot.height
                Rectangle {
                    x: slot.width
                    y: plot.height
                    width: 1
                    height: AppTheme.r(4)
                    color: chart.axisColor
                }
                // Each set keeps its place in the slot, also beside a bar of
                // zero (a positioner would close the gap).
                Repeater {
                    model: chart.sets
                    Rectangle {
                        required property BarChartSet modelData
                        required property int index
                        readonly property real value: Number(modelData.values[slot.index] || 0)
                        readonly property real barWidth: slot.width * 0.5 / Math.max(1, chart.sets.length)
                        x: slot.width * 0.25 + index * barWidth
                        width: barWidth
                        height: chart.maxValue > 0 ? plot.height * Math.min(1, Math.max(0, value / chart.maxValue)) : 0
                        y: plot.height - height
                        color: modelData.color
                    }
                }
                Text {
                    readonly property bool turned: chart.categoryAngle !== 0
                    text: String(chart.categories[slot.index])
                    color: chart.labelColor
                    font.pixelSize: AppTheme.sp(chart.categoryFontSize)
                    rotation: chart.categoryAngle
                    transformOrigin: turned ? Item.TopRight : Item.Top
                    x: turned ? slot.width / 2 - width : (slot.width - width) / 2
                    y: plot.height + AppTheme.r(6)
                }
            }
        }

        // The axes over the grid.
        Rectangle {
            width: 1
            height: plot.height
            color: chart.axisColor
        }
        Rectangle {
            y: plot.height
            width: plot.width
            height: 1
            color: chart.axisColor
        }
    }
}
