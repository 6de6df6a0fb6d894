.pragma library

// Where a workout graph's coloured areas lie, worked out apart from the
// painting so that every graph of a workout (the large one in the raised look,
// the small ones in the list rows) draws the same blocks, ramps and colours,
// whichever of the two sample lists its host hands it.

// The narrowest a short effort or a short rest between efforts is drawn, in
// pixels, so that a sprint is a bar and not a hairline.
var minimumBlockWidth = 3

// In a list of one sample a second, a change of more than this from one
// sample to the next starts a new block; smaller changes belong to a ramp.
var jumpWatts = 3
// How far a sample of such a list may lie off the straight line of its ramp.
var lineToleranceWatts = 1

function zoneForRelativePower(rp) {
    if (rp <= 0.55) return 0
    if (rp <= 0.75) return 1
    if (rp <= 0.90) return 2
    if (rp <= 1.05) return 3
    if (rp <= 1.21) return 4
    return 5
}

// The rows hand two samples a block, the end of one sharing its time with the
// start of the next; the ride start hands one sample a second. A list of three
// or more evenly spaced samples is such a series: each sample holds its power
// until the next, and its blocks and ramps are found again below.
function isEvenSeries(samples) {
    if (samples.length < 3)
        return false
    const step = samples[1].t - samples[0].t
    if (!(step > 0))
        return false
    for (let k = 2; k < samples.length; ++k) {
        if (Math.abs(samples[k].t - samples[k - 1].t - step) > 1e-9)
            return false
    }
    return true
}

function piece(t0, p0, t1, p1) {
    return { t0: t0, p0: p0, t1: t1, p1: p1 }
}

// The series as straight pieces: a steady block or a ramp each becomes one
// piece (a sample may lie lineToleranceWatts off it), and a jump of power is
// a vertical side, the piece before it held up to the jump's time.
function piecesOfSeries(s) {
    const pieces = []
    let a = 0
    let low = -Infinity
    let high = Infinity
    for (let j = 1; j < s.length; ++j) {
        if (Math.abs(s[j].p - s[j - 1].p) > jumpWatts) {
            const slope = j - 1 === a ? 0 : (s[j - 1].p - s[a].p) / (s[j - 1].t - s[a].t)
            pieces.push(piece(s[a].t, s[a].p, s[j].t, s[a].p + slope * (s[j].t - s[a].t)))
            a = j
            low = -Infinity
            high = Infinity
            continue
        }
        let dt = s[j].t - s[a].t
        let nextLow = Math.max(low, (s[j].p - lineToleranceWatts - s[a].p) / dt)
        let nextHigh = Math.min(high, (s[j].p + lineToleranceWatts - s[a].p) / dt)
        if (nextLow > nextHigh) {
            // The line bends at the previous sample, which starts the next piece.
            pieces.push(piece(s[a].t, s[a].p, s[j - 1].t, s[j - 1].p))
            a = j - 1
            dt = s[j].t - s[a].t
            nextLow = (s[j].p - lineToleranceWatts - s[a].p) / dt
            nextHigh = (s[j].p + lineToleranceWatts - s[a].p) / dt
        }
        low = nextLow
        high = nextHigh
    }
    const last = s.length - 1
    if (a < last)
        pieces.push(piece(s[a].t, s[a].p, s[last].t, s[last].p))
    return pieces
}

// The workout as pieces straight in time, in order; pieces without length
// (two samples at the same time) are left out.
function pieces(samples) {
    if (!samples || samples.length < 2)
        return []
    let list = []
    if (isEvenSeries(samples)) {
        list = piecesOfSeries(samples)
    } else {
        for (let k = 0; k + 1 < samples.length; ++k)
            list.push(piece(samples[k].t, samples[k].p, samples[k + 1].t, samples[k + 1].p))
    }
    return list.filter(p => p.t1 > p.t0)
}

// Gives up to amount of width to block i from its neighbours on one side
// (step -1 or 1), the nearest first, none of them below its floor.
function takeWidth(widths, floors, i, step, amount) {
    let given = 0
    for (let j = i + step; j >= 0 && j < widths.length && given < amount; j += step) {
        const give = Math.min(amount - given, widths[j] - floors[j])
        if (give > 0) {
            widths[j] -= give
            given += give
        }
    }
    return given
}

// Blocks that stand above both neighbours (a sprint) or below both (a short
// rest between efforts) and are narrower than minimumWidth grow to it, half
// on each side where there is room. The width comes from the nearest blocks
// at least minimumWidth wide, each keeping half its width and never less than
// minimumWidth, so no neighbour disappears; narrow blocks between keep theirs.
function widenShortEfforts(blocks, minimumWidth) {
    if (blocks.length < 2 || !(minimumWidth > 0))
        return
    const widths = blocks.map(b => b.x1 - b.x0)
    const gaps = blocks.map((b, i) => i === 0 ? b.x0 : b.x0 - blocks[i - 1].x1)
    const targets = widths.map((w, i) => {
        const level = blocks[i].level
        const left = i > 0 ? blocks[i - 1].level : undefined
        const right = i + 1 < blocks.length ? blocks[i + 1].level : undefined
        const peak = (left === undefined || level > left) && (right === undefined || level > right)
        const dip = (left === undefined || level < left) && (right === undefined || level < right)
        return (peak || dip) && w < minimumWidth ? minimumWidth : w
    })
    const floors = widths.map((w, i) => targets[i] > w || w < minimumWidth ? targets[i]
                                                                            : Math.max(minimumWidth, w / 2))
    const grows = targets.map((target, i) => target > widths[i])
    for (let i = 0; i < blocks.length; ++i) {
        if (!grows[i])
            continue
        const need = targets[i] - widths[i]
        let left = takeWidth(widths, floors, i, -1, need / 2)
        const right = takeWidth(widths, floors, i, 1, need - left)
        left += takeWidth(widths, floors, i, -1, need - left - right)
        widths[i] += left + right
    }
    let x = 0
    for (let i = 0; i < blocks.length; ++i) {
        blocks[i].x0 = x + gaps[i]
        blocks[i].x1 = blocks[i].x0 + widths[i]
        x = blocks[i].x1
    }
}

// The coloured areas of a graph of width x height pixels: runs of neighbouring
// blocks in one power zone, each { zone, top: [{ x, y }, ...] } with its top
// edge from left to right (a change of power within a run is a vertical
// step); an area is its top closed down to the bottom edge. Empty when there
// is nothing to draw: fewer than two samples, no duration or no FTP.
//
// The top of the scale is max(maxPowerWatts, ftp) × 1.1, so 0 W is the bottom
// edge. A block's zone is that of its mean power over the FTP, so a ramp is
// one slanted area. Block edges lie on whole pixels, so that narrow blocks are
// drawn sharp and opaque.
function runs(samples, durationSeconds, maxPowerWatts, ftp, width, height, minimumWidth) {
    if (!samples || samples.length < 2 || !(durationSeconds > 0) || !(ftp > 0) || !(width > 0) || !(height > 0))
        return []
    const scaleTop = Math.max(1, Math.max(maxPowerWatts, ftp) * 1.1)
    const y = p => height - p / scaleTop * height
    const blocks = pieces(samples).map(p => {
        const level = (p.p0 + p.p1) / 2
        return { x0: p.t0 / durationSeconds * width, x1: p.t1 / durationSeconds * width,
                 y0: y(p.p0), y1: y(p.p1), level: level, zone: zoneForRelativePower(level / ftp) }
    })
    widenShortEfforts(blocks, minimumWidth === undefined ? minimumBlockWidth : minimumWidth)
    const result = []
    let run = null
    for (const block of blocks) {
        const x0 = Math.round(block.x0)
        const x1 = Math.round(block.x1)
        if (x1 <= x0)
            continue
        const lastPoint = run ? run.top[run.top.length - 1] : null
        if (!run || run.zone !== block.zone || lastPoint.x !== x0) {
            run = { zone: block.zone, top: [] }
            result.push(run)
        }
        const previous = run.top.length > 0 ? run.top[run.top.length - 1] : null
        if (!previous || previous.y !== block.y0)
            run.top.push({ x: x0, y: block.y0 })
        run.top.push({ x: x1, y: block.y1 })
    }
    return result
}
