.pragma library

// Items that share a positioner's width, as Qt Quick's layouts set them: a
// cell's left edge at a whole pixel, its width reaching to its right edge at
// a whole pixel, so that each stands where a layout would have set it.

// The width of cell `i` of `count` cells that share `width`, `spacing` apart.
function cellWidth(width, count, spacing, i) {
    const n = Math.max(1, count)
    const share = (width - (n - 1) * spacing) / n
    const left = i * (share + spacing)
    return Math.round(left + share) - Math.round(left)
}
