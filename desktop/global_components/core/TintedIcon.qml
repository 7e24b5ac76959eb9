import QtQuick
import Brivane.App

// An SVG icon of the assets, drawn in one colour.
Image {
    property string path
    property color tint: AppTheme.lightGrey
    property real size: AppTheme.r(18)

    width: size
    height: size
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    source: path.length > 0 ? AppTheme.icon(path, tint) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
