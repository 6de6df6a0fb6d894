import QtQuick
import velomira

// The ride-start page with one of its Workout/Coach tabs clicked.
Rectangle {
    id: root
    property string tab: "workoutTab"
    property var rideStart: null
    property int pageHeight: 760
    width: 1100
    height: pageHeight
    color: pal.window
    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    RideDetails { id: page; anchors.fill: parent; m: root.rideStart }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    Component.onCompleted: {
        const button = find(page, root.tab)
        if (button)
            button.clicked()
    }
}
