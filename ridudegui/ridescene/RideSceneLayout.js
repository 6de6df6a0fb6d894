.pragma library

// The ride scene's layout rules that need no items: the view cycle, the dock
// toggle, the picture's aspect, letterbox and bare bands, the docked video
// height and the help message's place. RideGuiMain.qml binds to these.

// The aspect the web rides are filmed in (3840 x 1856 and the like).
var referenceAspect = 1288 / 624

// The picture's aspect: its own when it is more than 2 % away from the
// reference, else the reference (also while no picture has been decoded).
function videoAspect(sourceWidth, sourceHeight) {
    if (!(sourceWidth > 0) || !(sourceHeight > 0))
        return referenceAspect
    var actual = sourceWidth / sourceHeight
    return Math.abs(actual / referenceAspect - 1) > 0.02 ? actual : referenceAspect
}

// The black band above the centred picture; none when the picture is cropped
// to fill the frame or the frame is wider than the picture.
function letterboxMargin(wholePicture, width, height, aspect) {
    if (!wholePicture || !(aspect > 0))
        return 0
    return Math.max(0, (height - width / aspect) / 2)
}

// What the picture leaves bare of its frame, as [x, y, width, height] bands
// to paint black: all of it until a picture comes, else the parts above,
// below and beside the picture's rectangle.
function bareBands(width, height, picture) {
    if (!picture || !(picture.width > 0) || !(picture.height > 0))
        return width > 0 && height > 0 ? [[0, 0, width, height]] : []
    var clamp = function (value, most) { return Math.max(0, Math.min(most, value)) }
    var left = clamp(picture.x, width)
    var right = clamp(picture.x + picture.width, width)
    var top = clamp(picture.y, height)
    var bottom = clamp(picture.y + picture.height, height)
    return [[0, 0, width, top], [0, bottom, width, height - bottom],
            [0, top, left, bottom - top], [right, top, width - right, bottom - top]]
        .filter(function (band) { return band[2] > 0 && band[3] > 0 })
}

// The next view of the V key. With a vertical bar there is no above or below
// the video, so the profile-on-top view is skipped.
function nextView(view, horizontal) {
    switch (view) {
    case "all": return horizontal ? "allProfileOnTop" : "profileAndVideo"
    case "allProfileOnTop": return "profileAndVideo"
    case "profileAndVideo": return "dialsAndVideo"
    case "dialsAndVideo": return "onlyVideo"
    default: return "all"
    }
}

function barShown(view) {
    return view === "all" || view === "allProfileOnTop" || view === "dialsAndVideo"
}

function profileShown(view) {
    return view === "all" || view === "allProfileOnTop" || view === "profileAndVideo"
}

// Whether the O key docks or floats the strip: never with nothing shown to
// dock, and never with a vertical bar, whose full height would be cut out of
// the picture for a strip it does not use.
function overlayToggles(view, horizontal) {
    return horizontal && view !== "onlyVideo"
}

// Over the video the picture has the whole column; docked, the shown bar and
// profile take their heights off it.
function videoHeight(columnHeight, overVideo, barVisible, barHeight, profileVisible, profileHeight) {
    if (overVideo)
        return columnHeight
    return Math.max(0, columnHeight - (barVisible ? barHeight : 0) - (profileVisible ? profileHeight : 0))
}

// The panel whose left edge the help message keeps 15 px away from: "ranking",
// "cue", "map", or "edge" for the video area's right edge. A panel is
// described by { visible, width }; the map counts as shown only when its item
// is there and not switched off.
function helpTarget(mapShown, mapWidth, ranking, rankingAvailable, cue, workout) {
    var rankingThere = ranking.visible && rankingAvailable
    var cueThere = cue.visible && workout
    if (mapShown) {
        if (rankingThere && ranking.width > mapWidth)
            return "ranking"
        if (cueThere && cue.width > mapWidth)
            return "cue"
        return "map"
    }
    if (rankingThere)
        return "ranking"
    if (cueThere)
        return "cue"
    return "edge"
}
