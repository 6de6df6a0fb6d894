.pragma library

// Tab through a scene as a rider on the keyboard does, and read each stop as
// the rider sees it: the module's focus ring (objectName "focusRing") shown
// at the stop, 2 px or more, reading at 3:1 against the window, and drawn
// where it stands, not clipped away or covered.

function luminance(c) {
    const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
}

function contrast(a, b) {
    const la = luminance(a), lb = luminance(b)
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}

// The ring shown at a stop: the stop's own or one of its items'.
function ringOf(item) {
    const queue = [item]
    while (queue.length > 0) {
        const next = queue.shift()
        if (next.objectName === "focusRing" && next.visible)
            return next
        for (let i = 0; i < next.children.length; ++i)
            queue.push(next.children[i])
    }
    return null
}

// Presses Tab `count` times from where the focus stands: the items that took it.
function tabThrough(test, window, count) {
    const stops = []
    for (let i = 0; i < count; ++i) {
        test.keyClick(Qt.Key_Tab)
        stops.push(window.activeFocusItem)
    }
    return stops
}

// Whether the picture shows the ring's colour at the middle of each of its
// four sides: a ring clipped by its parent or covered by a neighbour does not.
// Each side is read across its width, since a ring at a fraction of a pixel
// is drawn over two.
function ringDrawn(image, scene, ring) {
    const half = ring.border.width / 2
    const sides = [[ring.width / 2, half, 0, 1], [ring.width / 2, ring.height - half, 0, 1],
                   [half, ring.height / 2, 1, 0], [ring.width - half, ring.height / 2, 1, 0]]
    const wanted = ring.border.color
    const near = c => Math.abs(c.r - wanted.r) <= 0.2 && Math.abs(c.g - wanted.g) <= 0.2
                      && Math.abs(c.b - wanted.b) <= 0.2
    for (const side of sides) {
        let seen = false
        for (const step of [-1, 0, 1]) {
            const at = ring.mapToItem(scene, side[0] + step * side[2], side[1] + step * side[3])
            const x = Math.floor(at.x), y = Math.floor(at.y)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && near(image.pixel(x, y)))
                seen = true
        }
        if (!seen)
            return false
    }
    return true
}

// What a rider would miss at a stop; "" when its ring shows and reads.
// `image` is the scene as drawn with the focus on the stop.
function ringFault(item, ground, image, scene) {
    const ring = ringOf(item)
    if (!ring)
        return "no focus ring"
    if (ring.border.width < 2)
        return "a ring of " + ring.border.width + " px"
    const ratio = contrast(ring.border.color, ground)
    if (ratio < 3)
        return "a ring that reads at " + ratio.toFixed(2) + ":1"
    if (image && !ringDrawn(image, scene, ring))
        return "a ring not drawn where it stands"
    return ""
}

// Tabs through `count` stops from where the focus stands and returns one line
// per stop that shows no ring a rider sees, naming the stop by `nameOf`.
function walkFaults(test, scene, ground, count, nameOf) {
    const faults = []
    const window = scene.Window.window
    for (let i = 0; i < count; ++i) {
        test.keyClick(Qt.Key_Tab)
        const item = window.activeFocusItem
        test.waitForRendering(scene)
        const fault = ringFault(item, ground, test.grabImage(scene), scene)
        if (fault !== "")
            faults.push((nameOf ? nameOf(item) : String(item)) + ": " + fault)
    }
    return faults
}
