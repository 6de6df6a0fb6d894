import QtQuick

// A dialog that leaves every key to its host.
Rectangle {
    implicitWidth: 300
    implicitHeight: 200
    color: "white"
}
