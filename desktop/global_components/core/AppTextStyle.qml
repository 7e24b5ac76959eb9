pragma Singleton
import QtQuick

// Text styles shared by the screens. largeText gives the font; colour and
// eliding are applied by the Text that uses it (see HeadlineText).
QtObject {
    function largeText(size, weight) {
        return Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.sp(size),
                         weight: weight === undefined ? Font.Normal : weight, italic: false })
    }
}
