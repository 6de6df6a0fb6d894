.pragma library

// Colours and column widths of the competitor tables, kept apart from the
// layout so that Qt Quick Test can check them with a table of cases.

function channel(c) {
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
}

// WCAG 2 relative luminance of a colour (its alpha ignored).
function luminance(colour) {
    return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b)
}

// WCAG 2 contrast ratio of two colours: 1 to 21.
function contrast(a, b) {
    const la = luminance(a)
    const lb = luminance(b)
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}

// `over` at `amount` (0 to 1) painted on the opaque `under`, as plain channels.
function mix(over, under, amount) {
    return {
        r: under.r + (over.r - under.r) * amount,
        g: under.g + (over.g - under.g) * amount,
        b: under.b + (over.b - under.b) * amount
    }
}

// The lowest contrast of `fill` against any of `rows`.
function leastContrast(fill, rows) {
    let least = 21
    for (let i = 0; i < rows.length; ++i)
        least = Math.min(least, contrast(fill, rows[i]))
    return least
}

// The fill of a selected row among rows of the colours `rows` (the plain row
// first, then the striped one): the highlight over the plain row, as faint
// as it can be while it still stands out from every row at 3:1. A highlight
// too close to the rows for that is pushed towards white on dark rows and
// towards black on light ones. Answers {r, g, b} with channels 0 to 1.
function selectionFill(highlight, rows) {
    for (let amount = 0.3; amount <= 1.0001; amount += 0.05) {
        const fill = mix(highlight, rows[0], Math.min(1, amount))
        if (leastContrast(fill, rows) >= 3)
            return fill
    }
    const away = luminance(rows[0]) < 0.18 ? {r: 1, g: 1, b: 1} : {r: 0, g: 0, b: 0}
    for (let amount = 0.05; amount <= 1.0001; amount += 0.05) {
        const fill = mix(away, highlight, Math.min(1, amount))
        if (leastContrast(fill, rows) >= 3)
            return fill
    }
    return away
}

// Of the candidate text colours, the one that reads best on `fill`.
function readableOn(fill, candidates) {
    let best = candidates[0]
    for (let i = 1; i < candidates.length; ++i)
        if (contrast(candidates[i], fill) > contrast(best, fill))
            best = candidates[i]
    return best
}

// Widths that hold every text whole: `wanted` (one per column) as they are
// when they fit beside `rest` pixels for the remaining column; otherwise
// each shrunk in proportion, which is the only case that elides.
function fitWidths(wanted, available, rest) {
    let total = 0
    for (let i = 0; i < wanted.length; ++i)
        total += wanted[i]
    const room = available - rest
    if (total <= room || total <= 0)
        return wanted.map(w => Math.ceil(w))
    const scale = Math.max(0, room) / total
    return wanted.map(w => Math.floor(w * scale))
}
