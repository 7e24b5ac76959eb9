import QtQuick

Rectangle {
    color: "#181A20"
    Text {
        anchors.centerIn: parent
        text: "Floor"
        color: "#DBDBDB"
    }
}
