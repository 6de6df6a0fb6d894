.pragma library

// The built-in sets of free-ride dial cells the rider chooses from. A preset
// is a set: the dial bar keeps its own order and shows the cells it holds.
var defaultId = "full"
var order = ["full", "essentials", "training", "route"]
var _sets = {
    "full": ["time", "hr", "cadence", "power", "speed", "distance", "slope"],
    "essentials": ["time", "hr", "power", "speed"],
    "training": ["time", "hr", "cadence", "power", "balance"],
    "route": ["time", "power", "speed", "distance", "slope"]
}

// An id that names no preset (empty, stale or damaged) gives the default set.
function setFor(id) {
    var cells = Object.prototype.hasOwnProperty.call(_sets, id) ? _sets[id] : null
    return cells && cells.length > 0 ? cells : _sets[defaultId]
}

function has(id, cellId) {
    return setFor(id).indexOf(cellId) >= 0
}
