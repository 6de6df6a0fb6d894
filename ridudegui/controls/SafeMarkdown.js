.pragma library

// Descriptions come from the service or from a rider's own files: Markdown may
// carry raw HTML and pictures, which would be fetched while drawing. Without
// any "<" no HTML can start, and "![" can no longer open a picture.
function withoutHtmlOrPictures(text) {
    return String(text || "").replace(/</g, "&lt;").replace(/!\[/g, "&#33;[")
}
