// Run-time look-ups of HomeImage that the QML linter cannot follow: the
// shell's context property that relays the image cache's notices.

function relay() {
    return typeof homeBackend === "undefined" ? null : homeBackend
}

