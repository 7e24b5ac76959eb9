pragma Singleton
import QtQuick

// The one theme: always dark, the Inter family, the product's palette. Sizes
// in design units go through the scale factors of the scale object
// (ScreenUtil), which the root view mirrors here; a singleton of this module
// cannot import the module itself.
QtObject {
    property real scaleText: 1
    property real scaleRadius: 1
    property real scaleWidth: 1
    property real scaleHeight: 1

    readonly property color background: "#181A20"
    readonly property color panel: "#292D37"
    readonly property color accent: "#30BC96"
    readonly property color lightGrey: "#DBDBDB"
    readonly property color primary: "#1F363D"
    readonly property color inputFill: "#1F363D"
    readonly property color secondary: "#9EC1A3"
    readonly property color cta: "#246BFD"
    readonly property color income: "#3DBE6B"
    readonly property color outcome: "#E5534B"
    readonly property color white: "#FFFFFF"
    readonly property color mutedText: "#8C93A3"
    readonly property string fontFamily: "Inter"

    // The one keyboard-focus indicator: a ring of this colour and width on
    // the edge of whatever holds the focus (FocusRing), light enough to show
    // on the page, the panels, the green cards and the accent bars alike.
    readonly property color focus: "#9CC2FF"
    readonly property real focusWidth: 2
    // What a pointer over something clickable lays over it.
    readonly property color hover: Qt.rgba(1, 1, 1, 0.07)

    // Design units to pixels: text, general spacing/radius, width, height.
    function sp(units) { return Math.round(units * scaleText) }
    function r(units) { return units * scaleRadius }
    function w(units) { return units * scaleWidth }
    function h(units) { return units * scaleHeight }
    // The width of a form's rows and of a list's cards in `available`
    // pixels: all of it up to 560 design units, no more. Text grows with the
    // window, so on a very wide one a full-width card would put its title
    // and its buttons a screen apart; callers centre what they cap.
    function readable(available) { return Math.min(available, r(560)) }

    // A single-colour SVG icon in the given colour (see TintedIconProvider).
    function icon(path, tint) {
        const hex = String(tint === undefined ? lightGrey : tint).replace("#", "")
        return "image://icon/" + hex.slice(-6).toUpperCase() + "/" + path
    }
}
