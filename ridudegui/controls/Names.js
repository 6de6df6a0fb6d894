.pragma library

// A name as a wrapped title shows it: a hyphenated word ("Spin-ups") stays on
// one line, as the rider reads it as one word, rather than break after its
// hyphen ("Demo Spin-" over "ups"). A word joiner after the hyphen forbids that
// break and draws nothing.
function unbroken(name) {
    return String(name === undefined || name === null ? "" : name).replace(/(\S)-(?=\S)/g, "$1-\u2060")
}
