import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The three onboarding pages in a horizontal pager, clamped at both ends.
// When the pager settles, every page is rebuilt with the new page index.
// Right / Page Down and Left / Page Up turn the pages from the keyboard,
// with the same clamping at both ends; Home and End go to the first and
// the last.
ScreenBase {
    id: root
    objectName: "onboardingScreen"

    property int currentPage: 0

    readonly property var pages: [
        { heading: "onboardingScreenHeading1", image: "qrc:/assets/images/onboarding_1.png" },
        { heading: "onboardingScreenHeading2", image: "qrc:/assets/images/onboarding_2.png" },
        { heading: "onboardingScreenHeading3", image: "qrc:/assets/images/onboarding_3.png" }
    ]

    function showPage(index) {
        const page = Math.max(0, Math.min(root.pages.length - 1, index))
        pager.currentIndex = page
        root.currentPage = page
    }
    // Turned from the keyboard: the page's button takes the focus, so Enter
    // goes on and Tab walks this page.
    function turnTo(index) {
        root.showPage(index)
        const page = pager.itemAt(root.currentPage)
        if (page)
            page.focusMainAction()
    }
    Shortcut {
        sequences: ["Right", "PgDown"]
        enabled: root.current
        onActivated: root.turnTo(root.currentPage + 1)
    }
    Shortcut {
        sequences: ["Left", "PgUp"]
        enabled: root.current
        onActivated: root.turnTo(root.currentPage - 1)
    }
    Shortcut {
        sequence: "Home"
        enabled: root.current
        onActivated: root.turnTo(0)
    }
    Shortcut {
        sequence: "End"
        enabled: root.current
        onActivated: root.turnTo(root.pages.length - 1)
    }

    // Tab goes on from one page's controls to the next page's: the pager
    // follows the focus, so what has it is always the page in view.
    Connections {
        target: root.Window.window
        enabled: root.current
        function onActiveFocusItemChanged() {
            for (let up = root.Window.window.activeFocusItem; up; up = up.parent) {
                for (let page = 0; page < pager.count; ++page) {
                    if (pager.itemAt(page) === up) {
                        if (page !== root.currentPage)
                            root.showPage(page)
                        return
                    }
                }
            }
        }
    }

    SwipeView {
        id: pager
        objectName: "onboardingPager"
        anchors.fill: parent
        // The pages' own controls take the Tab stops; the keys above turn them.
        focusPolicy: Qt.NoFocus
        // A Container keeps its own Tab stop whatever its policy says: the
        // pager itself is never one (a stop with nothing to read or do).
        activeFocusOnTab: false
        Component.onCompleted: contentItem.boundsBehavior = Flickable.StopAtBounds
        onCurrentIndexChanged: if (!contentItem.moving) root.currentPage = currentIndex

        Repeater {
            model: root.pages
            delegate: OnboardingContent {
                required property var modelData
                // A reader meets only the page in view. The others stay in
                // the Tab order (Tab goes on to the next page and the pager
                // follows), so they leave the tree without being hidden:
                // out of it while they are out of the window, back as they
                // slide in.
                inView: Math.abs(x - pager.contentItem.contentX) < width - 1
                currentIndex: root.currentPage
                imagePath: modelData.image
                heading: Tr.text(modelData.heading, Tr.revision)
            }
        }
    }

    Connections {
        target: pager.contentItem
        function onMovementEnded() { root.currentPage = pager.currentIndex }
    }
}
