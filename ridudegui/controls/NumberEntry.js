.pragma library

// Reads the number at the start of a text the rider typed into a box, a unit
// after it allowed ("178.6 lbs"). The rider's locale reads it first, with its
// own separators ("178,6" in German, "2,096" in English); what the locale
// cannot read is read with a point or a comma as the decimal separator, as
// the boxes show their values with a point in every locale. NaN when the text
// holds no number.
function read(text, locale) {
    return reading(text, locale).number
}

// The number a text begins with (NaN when there is none) and the unit typed
// after it: the first word that follows, empty when nothing does ("7%1" gives
// 7 and "%").
function reading(text, locale) {
    const whole = String(text === undefined || text === null ? "" : text)
    const match = /^\s*([+\-\u2212]?[0-9.,\s\u00a0\u202f'\u2019]*)/.exec(whole)
    const number = leadingNumber(match ? match[1] : "")
    if (number === "")
        return { number: NaN, unit: "" }
    const rest = whole.substring(match[0].length).trim()
    const word = /^[^\s\d]+/.exec(rest)
    return { number: readNumber(number, locale), unit: word ? word[0] : "" }
}

function readNumber(number, locale) {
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

// The units a box converts between: each unit's kind and its size in the
// kind's first unit.
const kUnits = {
    "kg": { kind: "mass", size: 1 },
    "lb": { kind: "mass", size: 0.45359237 },
    "lbs": { kind: "mass", size: 0.45359237 }
}

// A number typed in one unit, in the box's unit: unchanged without a typed
// unit or in the box's own, converted between units of one kind, and NaN for
// any other unit, which the box cannot take for its own.
function inUnit(number, typedUnit, boxUnit) {
    const typed = String(typedUnit).toLowerCase()
    const own = String(boxUnit).toLowerCase()
    if (typed === "" || typed === own)
        return number
    const from = kUnits[typed]
    const to = kUnits[own]
    if (!from || !to || from.kind !== to.kind)
        return NaN
    return number * from.size / to.size
}

// The sign, digits, separators and spaces that begin the text, without the
// separators and spaces that end that run.
function leadingNumber(text) {
    const match = /^\s*([+\-\u2212]?[0-9.,\s\u00a0\u202f'\u2019]*)/.exec(text)
    const run = match ? match[1].replace(/\u2212/g, "-") : ""
    const trimmed = run.replace(/[.,\s\u00a0\u202f'\u2019]+$/, "")
    return /\d/.test(trimmed) ? trimmed : ""
}

// A text with its markers %1, %2, … each filled once from the list: a marker
// inside a filled-in text is left as it is.
function fill(text, values) {
    return String(text).replace(/%(\d)/g, function (marker, digit) {
        const index = Number(digit) - 1
        return index >= 0 && index < values.length ? String(values[index]) : marker
    })
}
