import QtQuick
import Brivane.App

// The root of every screen: what the router knows about the route it shows.
Rectangle {
    property var routeKey: 0
    property string routeName
    property var routeParameters: ({})
    property var routeArguments
    color: AppTheme.background
}
