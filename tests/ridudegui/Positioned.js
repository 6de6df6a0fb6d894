.pragma library

// Reads the rows a Repeater made in a positioner (Row, Column, Grid) as a
// rider sees them: as many as asked, none without a size, none over another,
// and items that share a width at the whole pixels a Qt Quick layout gives.

// The rows a positioner shows, in their order; its Repeater left out.
function rowsOf(positioner) {
    const rows = []
    for (let i = 0; i < positioner.children.length; ++i) {
        const child = positioner.children[i]
        if (child.visible && !String(child).startsWith("QQuickRepeater"))
            rows.push(child)
    }
    return rows
}

function near(a, b) { return Math.abs(a - b) < 0.5 }

// Where cell `i` of `count` cells sharing `width`, `spacing` apart, stands,
// and how wide it is: its left edge and its right edge at whole pixels.
function cell(width, count, spacing, i) {
    const share = (width - (count - 1) * spacing) / Math.max(1, count)
    const left = i * (share + spacing)
    return { x: Math.round(left), width: Math.round(left + share) - Math.round(left) }
}

// What is wrong with a column of `count` rows as wide as the column (less
// `inset` each side), each `spacing` below the one before; "" when nothing is.
function columnFault(column, count, spacing, inset) {
    inset = inset || 0
    const rows = rowsOf(column)
    if (rows.length !== count)
        return rows.length + " rows shown, not " + count
    let y = 0
    for (let i = 0; i < rows.length; ++i) {
        const row = rows[i]
        if (!(row.width > 0) || !near(row.width, column.width - 2 * inset) || !near(row.x, inset))
            return "row " + i + " is " + row.width + " wide at " + row.x + " in a column of " + column.width
        if (!(row.height > 0))
            return "row " + i + " has no height"
        if (!near(row.y, y))
            return "row " + i + " stands at " + row.y + ", not " + y
        y += row.height + spacing
    }
    if (!near(column.implicitHeight, Math.max(0, y - spacing)))
        return "the column is " + column.implicitHeight + " tall for rows down to " + (y - spacing)
    return ""
}

// What is wrong with `count` tiles that share a grid's width `columns` to a
// row (fewer tiles share it among themselves), `spacing` apart (rows
// `rowSpacing` apart, `spacing` unless given); "".
function gridFault(grid, count, columns, spacing, rowSpacing) {
    rowSpacing = rowSpacing === undefined ? spacing : rowSpacing
    const tiles = rowsOf(grid)
    if (tiles.length !== count)
        return tiles.length + " tiles shown, not " + count
    const perRow = Math.max(1, Math.min(columns, count))
    let rowTop = 0
    let rowHeight = 0
    for (let i = 0; i < tiles.length; ++i) {
        const tile = tiles[i]
        if (i > 0 && i % perRow === 0) {
            rowTop += rowHeight + rowSpacing
            rowHeight = 0
        }
        const at = cell(grid.width, perRow, spacing, i % perRow)
        if (!(tile.width > 0) || tile.width !== at.width)
            return "tile " + i + " is " + tile.width + " wide, not " + at.width
        if (!(tile.height > 0))
            return "tile " + i + " has no height"
        if (tile.x !== at.x || !near(tile.y, rowTop))
            return "tile " + i + " stands at " + tile.x + "," + tile.y + ", not " + at.x + "," + rowTop
        rowHeight = Math.max(rowHeight, tile.height)
    }
    return ""
}

// What is wrong with a row of `count` items sharing its width, `spacing`
// apart; "".
function rowFault(row, count, spacing) {
    const items = rowsOf(row)
    if (items.length !== count)
        return items.length + " items shown, not " + count
    for (let i = 0; i < items.length; ++i) {
        const at = cell(row.width, count, spacing, i)
        if (!(items[i].width > 0) || items[i].width !== at.width)
            return "item " + i + " is " + items[i].width + " wide, not " + at.width
        if (items[i].x !== at.x)
            return "item " + i + " stands at " + items[i].x + ", not " + at.x
    }
    return ""
}
