import QtQuick
import Brivane.App

// The body of a detail or edit screen whose record may still be looked up,
// be gone, or be there: a spinner, the missing-record message with its way
// back, or the content (the children) once the record is ready.
Item {
    id: root
    property int status: RecordStatus.Loading
    readonly property bool ready: root.status === RecordStatus.Ready
    // The missing view's name, for the tests that look for it.
    property string missingName
    property string missingMessage
    property string backText
    default property alias content: readyArea.data
    signal back()

    LoadingView { anchors.fill: parent; visible: root.status === RecordStatus.Loading }
    RecordMissingView {
        objectName: root.missingName
        anchors.fill: parent
        visible: root.status === RecordStatus.Missing
        message: root.missingMessage
        buttonText: root.backText
        onBack: root.back()
    }
    Item {
        id: readyArea
        anchors.fill: parent
        visible: root.ready
    }
}
