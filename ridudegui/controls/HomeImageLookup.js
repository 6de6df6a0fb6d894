// Run-time look-ups of HomeImage that the QML linter cannot follow: the
// application window's Home back-end, which relays the image cache's notices.

function relay(window) {
    return window && window.home !== undefined ? window.home : null
}
