import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/suggest_feature_list": every suggestion, most votes first, with the
// button that opens the suggestion dialog. While the list is read or a vote
// or a suggestion is on its way, a progress indicator stands in for it.
ScreenBase {
    id: root
    objectName: "suggestFeatureListScreen"

    readonly property FeatureSuggestionPageController page: Controllers.featureSuggestionPage(root.routeKey)
    readonly property bool loading: root.page ? root.page.isLoading : true

    // Escape leaves the list as its back arrow does.
    handlesEscape: true
    onEscapePressed: if (root.page) root.page.backToDashboard()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("suggestFeature", Tr.revision)
            onLeadingTapped: if (root.page) root.page.backToDashboard()
        }
        floatingActionButton: CircleButton {
            objectName: "addSuggestionButton"
            name: Tr.text("suggestFeature", Tr.revision)
            iconPath: "assets/icons/add.svg"
            size: AppTheme.r(44)
            toolTip: Tr.text("suggestFeature", Tr.revision)
            onClicked: root.page.showSuggestFeature()
        }

        BusyIndicator {
            objectName: "suggestionsLoading"
            anchors.centerIn: parent
            running: root.loading
            visible: root.loading
        }

        Paragraph {
            objectName: "noSuggestions"
            anchors.centerIn: parent
            width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(300))
            visible: !root.loading && list.count === 0
            text: Tr.text("noSuggestionsYet", Tr.revision)
            fontSize: 13
            horizontalAlignment: Text.AlignHCenter
        }

        ScreenListView {
            id: list
            objectName: "suggestionList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * AppTheme.r(16), AppTheme.r(560))
            topMargin: AppTheme.r(16)
            // Room under the last card for the floating button.
            bottomMargin: AppTheme.r(80)
            spacing: AppTheme.r(10)
            visible: !root.loading
            model: root.page ? root.page.suggestions : null
            delegate: SuggestedFeatureCard {
                required property var suggestionId
                required property string title
                required property string description
                required property int count
                required property bool isVoted
                required property string userEmail
                required property int index
                objectName: "suggestionCard" + index
                width: ListView.view.width
                heading: title
                body: description
                author: Tr.text("suggestedByUser", Tr.revision).arg(userEmail)
                votes: count
                voted: isVoted
                onVoteClicked: root.page.voteSuggestion(suggestionId)
                onOpenClicked: root.page.showSuggestionDetail(suggestionId)
            }
        }
    }
}
