import QtQuick
import Brivane.App

// One text, cut with an ellipsis when too long.
Text {
    property real fontSize: 16
    property int fontWeight: Font.Normal
    property int maxLines: 0

    color: AppTheme.lightGrey
    font: AppTextStyle.largeText(fontSize, fontWeight)
    wrapMode: Text.Wrap
    maximumLineCount: maxLines > 0 ? maxLines : 1000
    elide: Text.ElideRight
}
