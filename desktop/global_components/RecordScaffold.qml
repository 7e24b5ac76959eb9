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

    // Only the view that shows is made: a missing view that merely hides
    // would still be read out and found by name.
    Loader {
        anchors.fill: parent
        active: root.status === RecordStatus.Loading
        sourceComponent: LoadingView {}
    }
    Loader {
        anchors.fill: parent
        active: root.status === RecordStatus.Missing
        sourceComponent: RecordMissingView {
            objectName: root.missingName
            message: root.missingMessage
            buttonText: root.backText
            onBack: root.back()
        }
    }
    Item {
        id: readyArea
        anchors.fill: parent
        visible: root.ready
    }
}
