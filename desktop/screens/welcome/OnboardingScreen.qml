import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The three onboarding pages in a horizontal pager, clamped at both ends.
// When the pager settles, every page is rebuilt with the new page index.
ScreenBase {
    id: root
    objectName: "onboardingScreen"

    property int currentPage: 0

    readonly property var pages: [
        { heading: "onboardingScreenHeading1", image: "qrc:/assets/images/onboarding_1.png" },
        { heading: "onboardingScreenHeading2", image: "qrc:/assets/images/onboarding_2.png" },
        { heading: "onboardingScreenHeading3", image: "qrc:/assets/images/onboarding_3.png" }
    ]

    SwipeView {
        id: pager
        objectName: "onboardingPager"
        anchors.fill: parent
        Component.onCompleted: contentItem.boundsBehavior = Flickable.StopAtBounds
        onCurrentIndexChanged: if (!contentItem.moving) root.currentPage = currentIndex

        Repeater {
            model: root.pages
            delegate: OnboardingContent {
                required property var modelData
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
