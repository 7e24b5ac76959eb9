import QtQuick
import Brivane.App

// One text with exactly the given style; the screens mostly use a line
// height of 1.2 and a letter spacing of 0.3.
Text {
    property real fontSize: 16
    property int fontWeight: Font.Normal
    property int maxLines: 0
    property real letterSpacing: 0.3

    // Read by a screen reader as the text it is (headings, figures, messages).
    Accessible.role: Accessible.StaticText
    Accessible.name: plainText.length > 0 ? plainText : text
    // An empty text (a value not given yet) is no node: a reader would stop at a blank label.
    Accessible.ignored: text.length === 0
    // Rich text is read without its tags.
    readonly property string plainText: textFormat === Text.PlainText ? text : text.replace(/<[^>]*>/g, "")

    color: AppTheme.white
    font: AppTextStyle.largeText(fontSize, fontWeight, letterSpacing)
    lineHeight: 1.2
    lineHeightMode: Text.ProportionalHeight
    wrapMode: Text.Wrap
    maximumLineCount: maxLines > 0 ? maxLines : 1000
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
}
