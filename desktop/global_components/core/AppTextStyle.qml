pragma Singleton
import QtQuick

// The text style every label draws with: the Inter family at a size in
// text units (scaled with the window, see AppTheme.sp) and a weight, in the
// normal style. A Text takes it whole (`font: AppTextStyle.largeText(13,
// Font.Bold)`); its colour and eliding stay on the Text. A letter spacing,
// in pixels, is set only when given, so every other label keeps the
// family's own spacing.
QtObject {
    function largeText(size, weight, letterSpacing) {
        const style = { family: AppTheme.fontFamily, pixelSize: AppTheme.sp(size),
                        weight: weight === undefined ? Font.Normal : weight, italic: false }
        if (letterSpacing !== undefined)
            style.letterSpacing = letterSpacing
        return Qt.font(style)
    }
}
