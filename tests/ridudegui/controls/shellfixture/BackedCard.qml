import QtQuick

// A dialog that cannot be made without its back-end.
Rectangle {
    required property QtObject backend
    implicitWidth: 300
    implicitHeight: 200
    color: "white"
}
