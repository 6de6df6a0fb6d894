import QtQuick

// One cell of the dial bar: the face its entry of the bar's cell table names,
// bound as the entry says, at its slot and shown while the row holds it.
Item {
    id: cell
    required property int index
    // The bar that lays the cell out and holds its entry.
    required property var bar
    readonly property var entry: bar._cellTable[index]

    visible: bar.slot(entry.id) >= 0
    x: bar._cellX(entry.id)
    y: bar._cellY(entry.id)
    width: bar.cellWidth
    height: bar._designCellHeight

    // Each function of `bindings` becomes a binding of the property of its name.
    function bindAll(target, bindings) {
        for (const name in bindings)
            target[name] = Qt.binding(bindings[name])
    }

    // Where the face draws its labels and units: the bar's cached layer, at
    // the cell's place there; the cell itself keeps the figures.
    Item {
        id: labels
        parent: cell.bar._labelLayer
        visible: cell.visible
        x: cell.x
        y: cell.y
        width: cell.width
        height: cell.height
    }
    Loader {
        anchors.fill: parent
        source: cell.entry.face + ".qml"
        onLoaded: {
            item.objectName = cell.entry.id
            cell.bindAll(item, cell.bar._faceBindings)
            if ("labelLayer" in item)
                item.labelLayer = labels
            cell.bindAll(item, cell.entry.bind)
            // A dial's own back-end: quantities first, since a quantity names the figure and forms its texts.
            cell.bindAll(item.dialBackend, cell.entry.backend)
            cell.bar._faceLoaded(cell.entry.id, item)
        }
    }
    // A drawing of the bar's own over the face.
    Loader {
        anchors.fill: parent
        active: cell.entry.overlay !== undefined
        source: active ? cell.entry.overlay + ".qml" : ""
        onLoaded: cell.bindAll(item, cell.entry.overlayBind)
    }
}
