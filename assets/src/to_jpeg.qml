// Re-encodes one opaque PNG as JPEG with Qt's own image writer, so the build
// needs nothing beyond Qt and librsvg.
// Usage: qml to_jpeg.qml -- INPUT.png OUTPUT.jpg
import QtQuick

Item {
    id: root
    readonly property var args: Qt.application.arguments
    readonly property string output: args[args.length - 1]
    width: picture.implicitWidth
    height: picture.implicitHeight

    Image {
        id: picture
        source: "file://" + root.args[root.args.length - 2]
        cache: false
    }

    // The grab needs the item to sit in a shown window, which the runner
    // provides only after loading; poll until both it and the image are ready.
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (picture.status === Image.Error) {
                console.error("could not read " + picture.source)
                Qt.exit(1)
            } else if (picture.status === Image.Ready && root.Window.window && root.Window.window.visible) {
                stop()
                root.grabToImage(function(result) {
                    if (!result.saveToFile(root.output)) {
                        console.error("could not write " + root.output)
                        Qt.exit(1)
                    } else {
                        Qt.quit()
                    }
                })
            }
        }
    }
}
