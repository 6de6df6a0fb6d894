/*
 * Builds workouts from interval lists or a JSON document and works out the target effort at a
 * given moment. fromJson charges the blocks it reads to one shared WorkoutBudget before creating
 * their intervals, then hands the list to the Workout constructor. The constructor adds up the
 * duration, moves interval messages onto the workout's clock and has updateMessageDurations put
 * them in order. Live targets and graph values both go through rampFraction and targetPower, so
 * they agree on intervals with a power target.
 */
#include "model/workout.h"

#include "util/logging.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velomira::model {

using namespace std::chrono;

namespace {

// A ramp without length is already at its end; dividing by its zero
// duration would make the target NaN.
double rampFraction(milliseconds elapsed, milliseconds duration)
{
    if (duration.count() <= 0) {
        return 1.0;
    }
    // Capped at 1.0, so a ramp holds its end power once its time is over. 15 s into a 60 s ramp
    // gives 0.25.
    return std::min(1.0, static_cast<double>(elapsed.count()) / static_cast<double>(duration.count()));
}

// Relative powers are fractions of FTP. A ramp from 0.5 to 1.0 at fraction 0.25 stands at 0.625,
// which is 125 W for an FTP of 200. Types other than RAMP ignore the fraction and use the start
// power.
double targetPower(const Interval& interval, double fraction, int ftp)
{
    double power = interval.startPower();
    if (interval.type() == Interval::RAMP) {
        power = interval.startPower() + (interval.endPower() - interval.startPower()) * fraction;
    }
    if (interval.powerType() == Interval::RELATIVE) {
        power *= ftp;
    }
    // Rounding to whole watts has to come after scaling by FTP; before it, 0.625 would turn into
    // 1.
    return std::round(power);
}

// A missing, non-numeric, fractional or too large value reads as 0, so callers can't tell it from
// a real 0. A duration of 90.5 gives 0, not 90.
int wholeNumber(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    // The range has to be checked before the cast, because converting a double that doesn't fit
    // into an int is undefined behaviour.
    if (number != std::floor(number) || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max()) {
        return 0;
    }
    return static_cast<int>(number);
}

double number(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : 0.0;
}

std::vector<WorkoutMessage> readMessages(const QJsonObject& block)
{
    std::vector<WorkoutMessage> messages;
    const QJsonArray array = block.value(QLatin1String("messages")).toArray();
    for (const QJsonValue& entry : array) {
        // An entry that isn't an object becomes an empty one here, and is then dropped for having
        // no text.
        const QJsonObject object = entry.toObject();
        const int offset = wholeNumber(object, "offset");
        const int duration = wholeNumber(object, "duration");
        const QString text = object.value(QLatin1String("message")).toString();
        // A missing offset reads as 0, so such a message appears at the start of its interval. A
        // duration of 0 is accepted too.
        if (offset >= 0 && duration >= 0 && !text.isEmpty()) {
            messages.emplace_back(seconds(offset), seconds(duration), text);
        }
    }
    return messages;
}

// Expands one block into alternating on and off intervals, or adds nothing at all when the block
// has no repeats or goes beyond a limit.
void readRepeatedBlock(const QJsonObject& block, std::vector<Interval>& intervals, WorkoutBudget& budget)
{
    const int repeats = wholeNumber(block, "nrOfRepeats");
    if (repeats <= 0) {
        return;
    }
    const seconds onDuration(wholeNumber(block, "onDuration"));
    const seconds offDuration(wholeNumber(block, "offDuration"));
    // Each length is raised to zero on its own, so a negative one can't hide the time taken by the
    // other. Using doubles keeps the multiplication by the repeats from overflowing an integer.
    const double pairSeconds =
        std::max(0.0, double(onDuration.count())) + std::max(0.0, double(offDuration.count()));
    // The repeat limit is tested first, so a block that fails it uses up none of the budget. Each
    // repeat makes two intervals: 10 repeats of 30 s on and 60 s off take 20 intervals and 900 s.
    if (repeats > MAX_INTERVAL_REPEATS || !budget.take(2.0 * repeats, repeats * pairSeconds)) {
        qCWarning(lcUtil, "Skipping repeated interval block: %d repeats of %lld s is beyond the limits of a workout",
                  repeats, static_cast<long long>(onDuration.count()) + static_cast<long long>(offDuration.count()));
        return;
    }
    const Interval on = Interval::createSteadyStateInterval(onDuration, number(block, "onPowerRelative"),
                                                            Interval::RELATIVE, wholeNumber(block, "onCadence"), {});
    const Interval off = Interval::createSteadyStateInterval(offDuration, number(block, "offPowerRelative"),
                                                             Interval::RELATIVE, wholeNumber(block, "offCadence"), {});
    // Only the first on interval gets the block's messages. Every interval's messages are later
    // placed on the workout's clock, so giving them to all repeats would show the same text again
    // each time.
    intervals.push_back(on.withMessages(readMessages(block)));
    intervals.push_back(off);
    // Starts at 1 because the first pair has already been added above.
    for (int i = 1; i < repeats; ++i) {
        intervals.push_back(on);
        intervals.push_back(off);
    }
}

} // namespace

bool WorkoutBudget::take(double count, double seconds)
{
    const double length = std::max(0.0, seconds);
    // Written so that a count or length that is not a number does not fit.
    if (!(count >= 0.0 && count <= double(MAX_WORKOUT_INTERVALS) - m_intervals)
        || !(length <= double(MAX_WORKOUT_DURATION.count()) - m_seconds)) {
        return false;
    }
    // Reached only when both limits hold, so a refused request leaves room for a smaller one. With
    // 80,000 s of the 86,400 s used, 7,200 s is refused, and 3,600 s after that still fits.
    m_intervals += count;
    m_seconds += length;
    return true;
}

WorkoutMessage::WorkoutMessage(seconds showTime, seconds duration, const QString& text)
    : m_showTime(showTime), m_duration(duration), m_text(text)
{
}

Interval::Interval(Type type, PowerType powerType, seconds duration, double startPower, double endPower,
                   double slope, int targetCadence, const std::vector<WorkoutMessage>& messages)
    : m_type(type), m_powerType(powerType), m_duration(duration), m_startPower(startPower),
      m_endPower(endPower), m_slope(slope), m_targetCadence(targetCadence), m_messages(messages)
{
}

Interval Interval::createSteadyStateInterval(seconds duration, double power, PowerType powerType,
                                             int targetCadence, const std::vector<WorkoutMessage>& messages)
{
    // Start and end power are the same, so code that reads either one, such as the comparison of
    // intervals, needs no special case.
    return Interval(STEADY_STATE, powerType, duration, power, power, 0.0, targetCadence, messages);
}

Interval Interval::createRampInterval(seconds duration, double startPower, double endPower, PowerType powerType,
                                      int targetCadence, const std::vector<WorkoutMessage>& messages)
{
    return Interval(RAMP, powerType, duration, startPower, endPower, 0.0, targetCadence, messages);
}

Interval Interval::createFreeRide(seconds duration, double slope, int targetCadence,
                                  const std::vector<WorkoutMessage>& messages)
{
    // The power type and the two zero powers are placeholders: effortAtDuration, powerForTime and
    // maxPower all handle a free ride before reading them.
    return Interval(FREE_RIDE, ABSOLUTE, duration, 0.0, 0.0, slope, targetCadence, messages);
}

Interval Interval::withMessages(const std::vector<WorkoutMessage>& messages) const
{
    Interval copy = *this;
    copy.m_messages = messages;
    return copy;
}

// The elapsed time counts from the start of this interval, not of the workout. The meaning of the
// returned value depends on its kind, so check that before treating it as watts.
Interval::Effort Interval::effortAtDuration(microseconds elapsed, int ftp) const
{
    if (m_type == FREE_RIDE) {
        return Effort{Effort::SLOPE, m_slope, m_targetCadence};
    }
    // The time is cut down to whole milliseconds, and the interval's seconds convert to the same
    // unit before the division.
    const double fraction = rampFraction(duration_cast<milliseconds>(elapsed), m_duration);
    return Effort{Effort::POWER, targetPower(*this, fraction, ftp), m_targetCadence};
}

bool Interval::operator==(const Interval& other) const
{
    // Durations must match exactly, while powers and slope are compared with a relative tolerance.
    // That tolerance shrinks with the values, so zero matches only zero.
    return m_type == other.m_type && m_powerType == other.m_powerType && m_duration == other.m_duration
        && qFuzzyCompare(m_startPower, other.m_startPower) && qFuzzyCompare(m_endPower, other.m_endPower)
        && qFuzzyCompare(m_slope, other.m_slope);
}

Workout::Workout() = default;

// Tags go into a set, which drops duplicates and loses the order given. Messages passed in here
// take precedence: when there are any, those held by the intervals stay out of the workout's list.
Workout::Workout(const QString& name, const QString& description, const QString& author,
                 const std::vector<QString>& tags, bool webWorkout, const std::vector<Interval>& intervals,
                 const std::vector<WorkoutMessage>& messages)
    : m_name(name), m_description(description), m_author(author), m_tags(tags.begin(), tags.end()),
      m_webWorkout(webWorkout), m_intervals(intervals), m_messages(messages)
{
    seconds start{0};
    for (const Interval& interval : m_intervals) {
        // Tests the parameter rather than m_messages, which grows inside this loop. Testing the
        // member would stop the collection after the first interval that has a message.
        if (messages.empty()) {
            for (const WorkoutMessage& message : interval.messages()) {
                // Interval time becomes workout time: a message 10 s into an interval that starts
                // at 300 s is shown at 310 s.
                m_messages.emplace_back(start + message.showTime(), message.duration(), message.text());
            }
        }
        // Moves on only after the interval's messages are placed, since they count from its start.
        start += interval.duration();
    }
    m_duration = start;
    // Must run once the list is complete, as each message may be cut by any other that follows it
    // in time.
    updateMessageDurations();
}

Workout Workout::createVelomiraWebWorkout(const QString& name, const QString& description, const QString& author,
                                          const std::vector<QString>& tags, const std::vector<Interval>& intervals,
                                          const std::vector<WorkoutMessage>& messages)
{
    return Workout(name, description, author, tags, true, intervals, messages);
}

Workout Workout::createLocalWorkout(const QString& name, const QString& description, const QString& author,
                                    const std::vector<QString>& tags, const std::vector<Interval>& intervals,
                                    const std::vector<WorkoutMessage>& messages)
{
    return Workout(name, description, author, tags, false, intervals, messages);
}

Workout Workout::createEmptyWorkout()
{
    return Workout();
}

Workout Workout::fromJson(const QJsonDocument& document)
{
    if (!document.isObject()) {
        return createEmptyWorkout();
    }
    const QJsonObject root = document.object();
    std::vector<QString> tags;
    for (const QJsonValue& tag : root.value(QLatin1String("tags")).toArray()) {
        // A tag that isn't text is skipped instead of becoming an empty tag.
        if (tag.isString()) {
            tags.push_back(tag.toString());
        }
    }

    std::vector<Interval> intervals;
    // One budget for the whole document: many blocks, each within limits,
    // could otherwise still build millions of intervals.
    WorkoutBudget budget;
    for (const QJsonValue& entry : root.value(QLatin1String("workout")).toArray()) {
        const QJsonObject block = entry.toObject();
        const QString type = block.value(QLatin1String("type")).toString();
        const seconds onDuration(wholeNumber(block, "onDuration"));
        const int onCadence = wholeNumber(block, "onCadence");
        // Marks the types that make exactly one interval, which are charged to the budget here. An
        // INTERVAL block is charged in readRepeatedBlock, and charging it here as well would count
        // it twice. An unknown type makes no interval and costs nothing.
        const bool single = type == QLatin1String("STEADY_STATE") || type == QLatin1String("RAMP")
                         || type == QLatin1String("FREE_RIDE");
        if (single && !budget.take(1.0, double(onDuration.count()))) {
            qCWarning(lcUtil, "Skipping interval block: %lld s is beyond the limits of a workout",
                      static_cast<long long>(onDuration.count()));
            // Only this block is left out; a later, shorter one may still fit.
            continue;
        }
        if (type == QLatin1String("STEADY_STATE")) {
            // Powers in the document are always taken as fractions of FTP. A missing cadence reads
            // as 0, which hasTargetCadence() treats as no target.
            intervals.push_back(Interval::createSteadyStateInterval(onDuration, number(block, "startPowerRelative"),
                                                                    Interval::RELATIVE, onCadence,
                                                                    readMessages(block)));
        } else if (type == QLatin1String("RAMP")) {
            intervals.push_back(Interval::createRampInterval(onDuration, number(block, "startPowerRelative"),
                                                             number(block, "endPowerRelative"), Interval::RELATIVE,
                                                             onCadence, readMessages(block)));
        } else if (type == QLatin1String("FREE_RIDE")) {
            intervals.push_back(
                Interval::createFreeRide(onDuration, number(block, "slope"), onCadence, readMessages(block)));
        } else if (type == QLatin1String("INTERVAL")) {
            readRepeatedBlock(block, intervals, budget);
        } else {
            // The block is skipped and the rest of the workout is still read.
            qCWarning(lcUtil, "Unknown interval type [%s]", qUtf8Printable(type));
        }
    }

    // The empty message list at the end makes the constructor collect the messages from the
    // intervals.
    return createVelomiraWebWorkout(root.value(QLatin1String("name")).toString(),
                                    root.value(QLatin1String("description")).toString(),
                                    root.value(QLatin1String("author")).toString(), tags, intervals, {});
}

double Workout::powerForTime(milliseconds time, int ftp) const
{
    if (m_intervals.empty()) {
        return 0.0;
    }
    seconds start{0};
    // The last interval is the answer for a time at or beyond the end of the workout.
    const Interval* chosen = &m_intervals.back();
    seconds chosenStart{0};
    for (const Interval& interval : m_intervals) {
        // Set before the test, so when no interval matches it holds the start of the last one
        // rather than the end of the workout.
        chosenStart = start;
        // An interval's end belongs to the next one: after a first interval of 60 s, a time of
        // exactly 60,000 ms picks the second. An interval without length is never picked by this
        // test.
        if (duration_cast<milliseconds>(start + interval.duration()) > time) {
            chosen = &interval;
            break;
        }
        start += interval.duration();
    }
    if (chosen->type() == Interval::FREE_RIDE) {
        return 0.8 * ftp;
    }
    // The ramp position counts from the interval's own start. Past the end of the workout the
    // fraction is 1.0, so a closing ramp stays at its end power.
    const double fraction = rampFraction(time - duration_cast<milliseconds>(chosenStart), chosen->duration());
    return targetPower(*chosen, fraction, ftp);
}

double Workout::maxPower(int ftp) const
{
    double peak = 0.0;
    for (const Interval& interval : m_intervals) {
        // The value of a free ride's effort is a slope, so a 5 % slope would otherwise count as 5
        // W. A workout with nothing but free rides gives 0.
        if (interval.type() == Interval::FREE_RIDE) {
            continue;
        }
        // Power is constant or changes in a straight line within an interval, so its highest value
        // lies at one of the two ends.
        peak = std::max({peak, interval.effortAtDuration(microseconds(0), ftp).value,
                         interval.effortAtDuration(interval.duration(), ftp).value});
    }
    return peak;
}

Workout Workout::toWebWorkout() const
{
    Workout copy = *this;
    copy.m_webWorkout = true;
    return copy;
}

Workout Workout::withName(const QString& name) const
{
    Workout copy = *this;
    copy.m_name = name;
    return copy;
}

bool Workout::operator==(const Workout& other) const
{
    // Intervals must be equal in number and order as well as in content.
    return m_name == other.m_name && m_description == other.m_description && m_author == other.m_author
        && m_intervals == other.m_intervals;
}

void Workout::updateMessageDurations()
{
    // The player shows one message at a time, walking the list in order. Files write messages in
    // any order and several at one time (a long instruction as two lines); cut at the next one's
    // start on the list as written, such a message would last no time or less than none. Sorted,
    // with the texts of one time shown together, every message keeps its time.
    std::stable_sort(m_messages.begin(), m_messages.end(),
                     [](const WorkoutMessage& a, const WorkoutMessage& b) { return a.showTime() < b.showTime(); });
    std::vector<WorkoutMessage> together;
    together.reserve(m_messages.size());
    for (const WorkoutMessage& message : m_messages) {
        // After sorting, messages of one time are neighbours, so comparing with the last one kept
        // is enough. The stable sort leaves them in written order, which becomes the order of the
        // joined lines.
        if (together.empty() || together.back().showTime() != message.showTime()) {
            together.push_back(message);
            continue;
        }
        const WorkoutMessage& earlier = together.back();
        // An empty text adds no blank line. The joined text is built before the entry that
        // "earlier" refers to is replaced.
        const QString text = earlier.text().isEmpty()   ? message.text()
                             : message.text().isEmpty() ? earlier.text()
                                                        : earlier.text() + QLatin1Char('\n') + message.text();
        // The longer duration wins: messages of 5 s and 8 s at the same time become one of 8 s.
        together.back() = WorkoutMessage(earlier.showTime(), std::max(earlier.duration(), message.duration()), text);
    }
    m_messages = std::move(together);
    // Written as i + 1 < size() because size() - 1 would wrap around to a huge number for an empty
    // list. The last message has no successor and keeps its full duration.
    for (std::size_t i = 0; i + 1 < m_messages.size(); ++i) {
        const WorkoutMessage& message = m_messages[i];
        // At least one second, since show times are whole seconds and now differ and rise.
        const seconds untilNext = m_messages[i + 1].showTime() - message.showTime();
        // A message at 10 s lasting 20 s, followed by one at 25 s, is cut to 15 s. A shorter
        // message isn't stretched to fill the gap.
        m_messages[i] = WorkoutMessage(message.showTime(), std::min(message.duration(), untilNext), message.text());
    }
}

} // namespace velomira::model
