import QtQuick
import Brivane.App

// The page for a name that is not in the route table: an empty view.
ScreenBase {
    objectName: "notFoundView"
}
