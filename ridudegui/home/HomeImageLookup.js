// Run-time look-ups of HomeImage that the QML linter cannot follow: the
// shell's context property that relays the image cache's notices, and the
// mask item of the layer an effect draws.

function relay() {
    return typeof homeBackend === "undefined" ? null : homeBackend
}

function maskOf(item) {
    return item ? item.maskItem : null
}
