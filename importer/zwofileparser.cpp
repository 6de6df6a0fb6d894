/*
 * Turns a ".zwo" XML document into a workout with a flat list of intervals, or into the empty
 * workout with a reason. parseZwo finds the workout_file element, parseWorkout collects the texts
 * and parseIntervals builds the list, calling itself for Repeat blocks. One reader is handed down
 * and only moves forward, so where a helper stops is where its caller resumes. A shared Budget is
 * marked once a list would pass the size or duration limit, which gets the workout refused.
 * Numbers that cannot be read become 0 and do not fail the document.
 */
#include "importer/zwofileparser.h"

#include "importer/xmlhelpers.h"
#include "util/logging.h"

#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velomira::util {

namespace {

using velomira::xml::isEndElement;
using velomira::xml::isStartElement;
using velomira::xml::readSingleAttribute;

// Missing, unreadable, infinite and NaN values all give 0. seconds() relies on the finite test:
// both of its range comparisons are false for NaN, which would then reach the integer cast.
double number(const QXmlStreamAttributes& attributes, const QString& name)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(readSingleAttribute(attributes, name).trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Text that is no whole number within the range of int, such as "2.5", gives 0 like a missing
// attribute; as a repeat count that adds nothing.
qint64 wholeNumber(const QXmlStreamAttributes& attributes, const QString& name)
{
    bool ok = false;
    const int value = QLocale::c().toInt(readSingleAttribute(attributes, name).trimmed(), &ok);
    return ok ? value : 0;
}

std::chrono::seconds seconds(const QXmlStreamAttributes& attributes, const QString& name)
{
    const double value = number(attributes, name);
    // Beyond 32 bits is no duration a rider could ride; it reads as unreadable.
    if (value >= double(std::numeric_limits<qint32>::max()) || value <= double(std::numeric_limits<qint32>::min()))
        return std::chrono::seconds(0);
    // The cast cuts the fraction off, so "90.7" gives 90 s and "0.9" gives 0 s. The range test has
    // to come first, since casting a double that does not fit is undefined. Negative values pass
    // through to the callers.
    return std::chrono::seconds(static_cast<qint32>(value));
}

int cadence(const QXmlStreamAttributes& attributes, const QString& name)
{
    const qint64 value = wholeNumber(attributes, name);
    return value > 0 ? int(value) : 0;
}

std::chrono::seconds totalDuration(const std::vector<model::Interval>& intervals)
{
    std::chrono::seconds total{0};
    for (const auto& interval : intervals)
        total += interval.duration();
    return total;
}

// Appends count copies of block to list unless the result would pass the limits.
bool appendRepeated(std::vector<model::Interval>& list, const std::vector<model::Interval>& block, qint64 count)
{
    // Adding nothing counts as success, so a Repeat of 0 does not use up the budget. The test also
    // keeps a zero block size out of the division below.
    if (block.empty() || count < 1)
        return true;
    const auto blockSize = static_cast<qint64>(block.size());
    const qint64 room = static_cast<qint64>(ZwoFileParser::kMaximumIntervals) - static_cast<qint64>(list.size());
    // Dividing the room avoids a large product, and nothing has been copied yet. With room for 10
    // intervals and a block of 3, 10 / 3 = 3 copies fit; a count of 4 is refused and the list
    // stays untouched.
    if (count > room / blockSize)
        return false;
    const auto blockDuration = totalDuration(block).count();
    const auto durationRoom = (ZwoFileParser::kMaximumDuration - totalDuration(list)).count();
    if (blockDuration > 0 && count > durationRoom / blockDuration)
        return false;
    for (qint64 i = 0; i < count; ++i)
        list.insert(list.end(), block.begin(), block.end());
    return true;
}

// One half of an IntervalsT block. Files write its power as one value or, like the other blocks,
// as a low and a high: a ramp between them, steady where they agree or only one is given. Read as
// 0 W, such a block would be a wrong target in ERG mode.
model::Interval intervalsTBlock(const QXmlStreamAttributes& attributes, const QString& durationName,
                                const QString& powerName, const QString& lowName, const QString& highName,
                                const QString& cadenceName)
{
    const auto duration = seconds(attributes, durationName);
    const int targetCadence = cadence(attributes, cadenceName);
    const bool hasLow = !readSingleAttribute(attributes, lowName).isEmpty();
    const bool hasHigh = !readSingleAttribute(attributes, highName).isEmpty();
    // The single power wins when present. Otherwise a lone low or high stands in for the other:
    // PowerOnHigh="1.1" alone makes both 1.1 and the half steady, while 0.9 and 1.1 make a ramp.
    if (readSingleAttribute(attributes, powerName).isEmpty() && (hasLow || hasHigh)) {
        const double low = number(attributes, hasLow ? lowName : highName);
        const double high = number(attributes, hasHigh ? highName : lowName);
        if (low != high)
            return model::Interval::createRampInterval(duration, low, high, model::Interval::RELATIVE, targetCadence,
                                                       {});
        return model::Interval::createSteadyStateInterval(duration, low, model::Interval::RELATIVE, targetCadence, {});
    }
    return model::Interval::createSteadyStateInterval(duration, number(attributes, powerName),
                                                      model::Interval::RELATIVE, targetCadence, {});
}

// A text event counts from the start of its element. One written past the element's end (or
// before its start) would show while another element is ridden, out of its place among the
// workout's messages; it is shown in the element's last seconds (or at its start) instead. An
// element of no length (IntervalsT halves of 0 s) shows them all at its start, for their own time.
std::vector<model::WorkoutMessage> messagesWithinElement(const std::vector<model::WorkoutMessage>& messages,
                                                         std::chrono::seconds elementDuration)
{
    using std::chrono::seconds;
    std::vector<model::WorkoutMessage> placed;
    placed.reserve(messages.size());
    for (const model::WorkoutMessage& message : messages) {
        if (elementDuration < seconds(1)) {
            placed.emplace_back(seconds(0), message.duration(), message.text());
        } else if (message.showTime() >= elementDuration) {
            // In a 60 s element, a 10 s text written at 75 s moves to 60 - 10 = 50 s. In a 6 s
            // element it is shortened to 6 s, so that its start is 0 and not negative.
            const seconds duration = std::min(message.duration(), elementDuration);
            placed.emplace_back(elementDuration - duration, duration, message.text());
        } else {
            placed.emplace_back(std::max(message.showTime(), seconds(0)), message.duration(), message.text());
        }
    }
    return placed;
}

// The reading of a workout ends with its document: what follows is no part of it.
bool atDocumentEnd(const QXmlStreamReader& reader)
{
    // Tests the reader's current token and not one passed in, so parseWorkout can still see the
    // end after parseIntervals has read it.
    return isEndElement(reader.tokenType(), reader, QStringLiteral("workout_file"));
}

} // namespace

model::Workout ZwoFileParser::parseZwo(QIODevice* device, QString* refusal) const
{
    // A sequential device reports the bytes available now, not a total, so a size of 0 proves
    // emptiness only for a random-access one.
    if (!device->isSequential() && device->size() == 0) {
        if (refusal)
            *refusal = QStringLiteral("the file is empty");
        return model::Workout::createEmptyWorkout();
    }
    QXmlStreamReader reader(device);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (isStartElement(token, reader, QStringLiteral("workout_file")))
            return parseWorkout(reader, refusal);
    }
    // atEnd() turns true on an error as well as at the end of the text, so hasError() is needed to
    // tell broken XML from a document without the element.
    if (refusal) {
        *refusal = reader.hasError() ? QStringLiteral("it is not a workout document: its text is no XML (%1, line %2)")
                                           .arg(reader.errorString())
                                           .arg(reader.lineNumber())
                                     : QStringLiteral("it holds no workout (workout_file)");
    }
    return model::Workout::createEmptyWorkout();
}

model::Workout ZwoFileParser::parseWorkout(QXmlStreamReader& reader, QString* refusal) const
{
    const auto refuse = [&](const QString& reason) {
        if (refusal)
            *refusal = reason;
        return model::Workout::createEmptyWorkout();
    };
    QString name;
    QString description;
    QString author;
    std::vector<QString> tags;
    std::vector<model::Interval> intervals;
    Budget budget;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (atDocumentEnd(reader))
            break;
        if (isStartElement(token, reader, QStringLiteral("name"))) {
            // readElementText() reads through the closing tag and raises an error on a child
            // element, which ends the loop and has the file refused as damaged.
            name = reader.readElementText();
        } else if (isStartElement(token, reader, QStringLiteral("description"))) {
            description = reader.readElementText();
        } else if (isStartElement(token, reader, QStringLiteral("author"))) {
            author = reader.readElementText();
        } else if (isStartElement(token, reader, QStringLiteral("workout"))) {
            // Elements after the workout element count among its intervals, as they always have.
            intervals = parseIntervals(reader, budget);
            // The token parseIntervals stopped on is still current. It must be tested before the
            // next readNext() leaves it behind, or text after the document could raise an error
            // and spoil the reading.
            if (atDocumentEnd(reader))
                break;
        } else if (isStartElement(token, reader, QStringLiteral("tags"))) {
            tags = parseTags(reader);
        }
    }
    // The order of these checks picks the reason given. An exceeded budget comes first, and a
    // premature end is tested before hasError(), which is true for it too.
    if (budget.exceeded) {
        qCWarning(lcUtil) << "Refusing workout" << name << "- it expands to more than" << kMaximumIntervals
                          << "intervals or" << kMaximumDuration.count() << "s";
        return refuse(QStringLiteral("it expands to more than %1 intervals or %2 hours")
                          .arg(kMaximumIntervals)
                          .arg(std::chrono::duration_cast<std::chrono::hours>(kMaximumDuration).count()));
    }
    // A cut or damaged file read up to its break would be offered as a shorter workout.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return refuse(
            QStringLiteral("it is cut short: it ends at line %1, before its workout does").arg(reader.lineNumber()));
    if (reader.hasError())
        return refuse(
            QStringLiteral("it is damaged at line %1 (%2)").arg(reader.lineNumber()).arg(reader.errorString()));
    if (intervals.empty())
        return refuse(QStringLiteral("it holds no interval of a second or more"));
    return model::Workout::createLocalWorkout(name, description, author, tags, intervals, {});
}

// No closing tag but those of Repeat and workout_file ends the loop, not even that of workout. The
// call made for a Repeat uses up the matching end tag, so nesting stays paired: with a Repeat of 2
// around a Repeat of 3 around one SteadyState, the list grows from 1 to 3 to 6 intervals.
std::vector<model::Interval> ZwoFileParser::parseIntervals(QXmlStreamReader& reader, Budget& budget) const
{
    std::vector<model::Interval> intervals;
    // The flag is shared with the recursive calls, so an overrun deep inside also stops the
    // enclosing loops, and parseWorkout then discards the partial list.
    const auto append = [&](const std::vector<model::Interval>& block, qint64 count) {
        if (!budget.exceeded && !appendRepeated(intervals, block, count))
            budget.exceeded = true;
    };
    while (!reader.atEnd() && !budget.exceeded) {
        const auto token = reader.readNext();
        if (isEndElement(token, reader, QStringLiteral("Repeat")) || atDocumentEnd(reader))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (isStartElement(token, reader, QStringLiteral("Repeat"))) {
            const qint64 count = wholeNumber(attributes, QStringLiteral("repetitions"));
            const auto enclosed = parseIntervals(reader, budget);
            append(enclosed, count);
        } else if (isStartElement(token, reader, QStringLiteral("Ramp"))
                   || isStartElement(token, reader, QStringLiteral("Warmup"))
                   || isStartElement(token, reader, QStringLiteral("Cooldown"))) {
            const auto ramp = parseRamp(attributes);
            // parseMessages reads on to the element's end tag, so the texts of an element that the
            // length test drops are used up with it. A Duration of "0.9" is 0 s by now and adds no
            // interval.
            const auto interval = ramp.withMessages(messagesWithinElement(parseMessages(reader), ramp.duration()));
            if (interval.duration().count() >= 1)
                append({interval}, 1);
        } else if (isStartElement(token, reader, QStringLiteral("SteadyState"))) {
            const auto steady = parseSteadyState(attributes);
            const auto interval = steady.withMessages(messagesWithinElement(parseMessages(reader), steady.duration()));
            if (interval.duration().count() >= 1)
                append({interval}, 1);
        } else if (isStartElement(token, reader, QStringLiteral("FreeRide"))
                   || isStartElement(token, reader, QStringLiteral("MaxEffort"))) {
            // A maximal effort has no power to hold; the rider rides it free.
            const auto free = parseFreeRide(attributes);
            const auto interval = free.withMessages(messagesWithinElement(parseMessages(reader), free.duration()));
            if (interval.duration().count() >= 1)
                append({interval}, 1);
        } else if (isStartElement(token, reader, QStringLiteral("IntervalsT"))) {
            auto expansion = parseIntervalType(attributes, budget);
            const auto messages = parseMessages(reader);
            // Without an expansion there is no interval to carry the texts;
            // they go with the element.
            if (!expansion.empty()) {
                // The first interval carries the texts of the whole expansion. Three rounds of 30
                // s on and 60 s off last 270 s, so a text at 100 s keeps that offset although its
                // interval lasts 30 s, and it appears once, not in each round.
                expansion.front() =
                    expansion.front().withMessages(messagesWithinElement(messages, totalDuration(expansion)));
                append(expansion, 1);
            }
        }
    }
    return intervals;
}

std::vector<QString> ZwoFileParser::parseTags(QXmlStreamReader& reader) const
{
    // Copied because name() follows the reader's current token and changes with the next
    // readNext().
    const QString elementName = reader.name().toString();
    std::vector<QString> tags;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == elementName)
            break;
        if (isStartElement(token, reader, QStringLiteral("tag")))
            tags.push_back(readSingleAttribute(reader.attributes(), QStringLiteral("name")));
    }
    return tags;
}

std::vector<model::WorkoutMessage> ZwoFileParser::parseMessages(QXmlStreamReader& reader) const
{
    const QString elementName = reader.name().toString();
    std::vector<model::WorkoutMessage> messages;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // An element written as one empty tag still yields an end token, so the loop ends at once.
        // Comparing case exactly is enough, as XML requires both tags to be spelled alike.
        if (token == QXmlStreamReader::EndElement && reader.name() == elementName)
            break;
        if (isStartElement(token, reader, QStringLiteral("textevent"))) {
            const auto attributes = reader.attributes();
            messages.emplace_back(seconds(attributes, QStringLiteral("timeoffset")), std::chrono::seconds(10),
                                  readSingleAttribute(attributes, QStringLiteral("message")));
        }
    }
    return messages;
}

model::Interval ZwoFileParser::parseSteadyState(const QXmlStreamAttributes& attributes) const
{
    const auto duration = seconds(attributes, QStringLiteral("Duration"));
    const int targetCadence = cadence(attributes, QStringLiteral("Cadence"));
    const QString low = readSingleAttribute(attributes, QStringLiteral("PowerLow"));
    const QString high = readSingleAttribute(attributes, QStringLiteral("PowerHigh"));
    // Low and high together win over Power and give a ramp even when equal; in an IntervalsT half
    // the single power comes first.
    if (!low.isEmpty() && !high.isEmpty()) {
        return model::Interval::createRampInterval(duration, number(attributes, QStringLiteral("PowerLow")),
                                                   number(attributes, QStringLiteral("PowerHigh")),
                                                   model::Interval::RELATIVE, targetCadence, {});
    }
    // The order is Power, PowerLow, PowerHigh, so PowerHigh="0.8" alone gives a steady 0.8. With
    // none of them the target is 0.
    QString powerName = QStringLiteral("Power");
    if (readSingleAttribute(attributes, powerName).isEmpty())
        powerName = low.isEmpty() ? QStringLiteral("PowerHigh") : QStringLiteral("PowerLow");
    return model::Interval::createSteadyStateInterval(duration, number(attributes, powerName),
                                                      model::Interval::RELATIVE, targetCadence, {});
}

model::Interval ZwoFileParser::parseRamp(const QXmlStreamAttributes& attributes) const
{
    const auto duration = seconds(attributes, QStringLiteral("Duration"));
    double low = number(attributes, QStringLiteral("PowerLow"));
    double high = number(attributes, QStringLiteral("PowerHigh"));
    // The text is tested and not the number, so an explicit PowerLow="0" counts as given and does
    // not fall back to Power.
    if (readSingleAttribute(attributes, QStringLiteral("PowerLow")).isEmpty()
        && readSingleAttribute(attributes, QStringLiteral("PowerHigh")).isEmpty()) {
        low = high = number(attributes, QStringLiteral("Power"));
    }
    // Low and high are passed on as written for Ramp, Warmup and Cooldown alike; nothing is
    // swapped for a Cooldown.
    return model::Interval::createRampInterval(duration, low, high, model::Interval::RELATIVE,
                                               cadence(attributes, QStringLiteral("Cadence")), {});
}

// No power attribute is read, so one on a MaxEffort element has no effect.
model::Interval ZwoFileParser::parseFreeRide(const QXmlStreamAttributes& attributes) const
{
    return model::Interval::createFreeRide(seconds(attributes, QStringLiteral("Duration")), 0.0,
                                           cadence(attributes, QStringLiteral("Cadence")), {});
}

std::vector<model::Interval> ZwoFileParser::parseIntervalType(const QXmlStreamAttributes& attributes,
                                                              Budget& budget) const
{
    std::vector<model::Interval> expansion;
    const qint64 repeat = wholeNumber(attributes, QStringLiteral("Repeat"));
    if (repeat < 1)
        return expansion;
    // A half of less than no time is left out: it would pull every later
    // interval and message earlier. One of 0 s stays in the list; it moves
    // nothing.
    std::vector<model::Interval> pair;
    // On comes before off, which fixes the order within each round. The loop variable is a copy
    // because the elements of an initializer list are const and cannot be moved from.
    for (model::Interval half :
         {intervalsTBlock(attributes, QStringLiteral("OnDuration"), QStringLiteral("OnPower"),
                          QStringLiteral("PowerOnLow"), QStringLiteral("PowerOnHigh"), QStringLiteral("Cadence")),
          intervalsTBlock(attributes, QStringLiteral("OffDuration"), QStringLiteral("OffPower"),
                          QStringLiteral("PowerOffLow"), QStringLiteral("PowerOffHigh"),
                          QStringLiteral("CadenceResting"))}) {
        if (half.duration().count() >= 0)
            pair.push_back(std::move(half));
    }
    // Limits this element on its own before any copy is made; parseIntervals checks it again
    // together with the intervals already listed. On refusal the expansion stays empty and the
    // flag ends the parsing.
    if (!appendRepeated(expansion, pair, repeat))
        budget.exceeded = true;
    return expansion;
}

} // namespace velomira::util
