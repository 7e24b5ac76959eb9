import QtQuick
import Brivane.App

// One text, cut with an ellipsis when too long.
Text {
    property real fontSize: 16
    property int fontWeight: Font.Normal
    property int maxLines: 0

    // Read by a screen reader as the text it is (headings, figures, messages).
    Accessible.role: Accessible.StaticText
    Accessible.name: plainText.length > 0 ? plainText : text
    // An empty text (a value not given yet) is no node: a reader would stop at a blank label.
    Accessible.ignored: text.length === 0
    // Rich text is read without its tags.
    readonly property string plainText: textFormat === Text.PlainText ? text : text.replace(/<[^>]*>/g, "")

    color: AppTheme.lightGrey
    font: AppTextStyle.largeText(fontSize, fontWeight)
    wrapMode: Text.Wrap
    maximumLineCount: maxLines > 0 ? maxLines : 1000
    elide: Text.ElideRight
}
