import QtQuick

// One set of a BarChart: what its legend says, its colour and one value per
// category of the chart.
QtObject {
    property string label
    property color color
    property var values: []
}
