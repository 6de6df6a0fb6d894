import QtQuick

Item {
    id: shell
    width: 800
    height: 600
    property bool shortcutFired: false

    TextInput { objectName: "editor"; width: 100; height: 20; focus: true; activeFocusOnTab: true }
    Shortcut { sequence: "Escape"; onActivated: shell.shortcutFired = true }
    Item { objectName: "overlayContent"; anchors.fill: parent; z: 10 }
}
