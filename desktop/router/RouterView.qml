import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Mirrors the router's stack: after every change the items whose route left
// the stack are popped and the new routes pushed, each built from its
// screen file with the route's name, key and parameters.
StackView {
    id: view

    function sync() {
        const entries = Router.viewEntries()
        let keep = 0
        while (keep < view.depth && keep < entries.length
               && view.get(keep, StackView.DontLoad) && view.get(keep, StackView.DontLoad).routeKey === entries[keep].key)
            ++keep
        if (keep === 0 && view.depth > 0)
            view.clear(StackView.Immediate)
        else if (keep < view.depth)
            view.pop(view.get(keep - 1, StackView.DontLoad), StackView.Immediate)
        for (let i = keep; i < entries.length; ++i) {
            const e = entries[i]
            const item = view.push(e.screen, {
                routeKey: e.key,
                routeName: e.name,
                routeParameters: e.parameters,
                routeArguments: e.arguments
            }, StackView.Immediate)
            if (!item)
                console.warn("could not build the screen of", e.name, e.screen)
        }
    }

    Component.onCompleted: sync()
    Connections {
        target: Router
        function onStackChanged() { view.sync() }
    }
}
