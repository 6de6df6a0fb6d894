.pragma library

// Reads the number at the start of a text the rider typed into a box, a unit
// after it allowed ("178.6 lbs"). The rider's locale reads it first, with its
// own separators ("178,6" in German, "2,096" in English); what the locale
// cannot read is read with a point or a comma as the decimal separator, as
// the boxes show their values with a point in every locale. NaN when the text
// holds no number.
function read(text, locale) {
    const number = leadingNumber(String(text === undefined || text === null ? "" : text))
    if (number === "")
        return NaN
    if (locale) {
        try {
            const value = Number.fromLocaleString(locale, number)
            if (isFinite(value))
                return value
        } catch (e) {
            // Not written as the locale writes numbers: read on below.
        }
    }
    const plain = number.replace(/[\s\u00a0\u202f'\u2019]/g, "")
    if (!/^[+-]?(\d+([.,]\d*)?|[.,]\d+)$/.test(plain))
        return NaN
    return parseFloat(plain.replace(",", "."))
}

// A typed value in a box's own steps: the number times scale, rounded, and
// lowest for a text with no number or the number 0.
function valueOr(text, locale, lowest, scale) {
    const value = read(text, locale)
    return isNaN(value) || value === 0 ? lowest : Math.round(value * scale)
}

// The sign, digits, separators and spaces that begin the text, without the
// separators and spaces that end that run.
function leadingNumber(text) {
    const match = /^\s*([+\-\u2212]?[0-9.,\s\u00a0\u202f'\u2019]*)/.exec(text)
    const run = match ? match[1].replace(/\u2212/g, "-") : ""
    const trimmed = run.replace(/[.,\s\u00a0\u202f'\u2019]+$/, "")
    return /\d/.test(trimmed) ? trimmed : ""
}
