#pragma once

#include <QJsonDocument>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <set>
#include <vector>

namespace velomira::model {

// A timed text shown to the rider. Inside an interval the show time counts
// from the interval's start, inside a workout from the workout's start.
class WorkoutMessage {
public:
    WorkoutMessage(std::chrono::seconds showTime, std::chrono::seconds duration, const QString& text);

    std::chrono::seconds showTime() const { return m_showTime; }
    std::chrono::seconds duration() const { return m_duration; }
    QString text() const { return m_text; }
    std::chrono::seconds endTime() const { return m_showTime + m_duration; }

private:
    std::chrono::seconds m_showTime;
    std::chrono::seconds m_duration;
    QString m_text;
};

class Interval {
public:
    enum Type { STEADY_STATE = 0, RAMP = 1, FREE_RIDE = 2 };
    enum PowerType { ABSOLUTE = 0, RELATIVE = 1 };

    // What the trainer is asked for at one moment: watts, or a free-ride slope in percent.
    struct Effort {
        enum Kind { POWER = 0, SLOPE = 1 };
        Kind kind = POWER;
        double value = 0.0;
        int targetCadence = 0;
    };

    static Interval createSteadyStateInterval(std::chrono::seconds duration, double power,
                                              PowerType powerType, int targetCadence,
                                              const std::vector<WorkoutMessage>& messages);
    static Interval createRampInterval(std::chrono::seconds duration, double startPower, double endPower,
                                       PowerType powerType, int targetCadence,
                                       const std::vector<WorkoutMessage>& messages);
    static Interval createFreeRide(std::chrono::seconds duration, double slope, int targetCadence,
                                   const std::vector<WorkoutMessage>& messages);

    Interval withMessages(const std::vector<WorkoutMessage>& messages) const;

    Type type() const { return m_type; }
    PowerType powerType() const { return m_powerType; }
    std::chrono::seconds duration() const { return m_duration; }
    double startPower() const { return m_startPower; }
    double endPower() const { return m_endPower; }
    double slope() const { return m_slope; }
    int targetCadence() const { return m_targetCadence; }
    bool hasTargetCadence() const { return m_targetCadence > 0; }
    const std::vector<WorkoutMessage>& messages() const { return m_messages; }

    Effort effortAtDuration(std::chrono::microseconds elapsed, int ftp) const;

    // Target cadence and messages do not take part.
    bool operator==(const Interval& other) const;

private:
    Interval(Type type, PowerType powerType, std::chrono::seconds duration, double startPower, double endPower,
             double slope, int targetCadence, const std::vector<WorkoutMessage>& messages);

    Type m_type;
    PowerType m_powerType;
    std::chrono::seconds m_duration;
    double m_startPower;
    double m_endPower;
    double m_slope;
    int m_targetCadence;
    std::vector<WorkoutMessage> m_messages;
};

class Workout {
    Q_GADGET

public:
    Workout();
    Workout(const QString& name, const QString& description, const QString& author,
            const std::vector<QString>& tags, bool webWorkout, const std::vector<Interval>& intervals,
            const std::vector<WorkoutMessage>& messages);

    static Workout createVelomiraWebWorkout(const QString& name, const QString& description, const QString& author,
                                            const std::vector<QString>& tags, const std::vector<Interval>& intervals,
                                            const std::vector<WorkoutMessage>& messages);
    static Workout createLocalWorkout(const QString& name, const QString& description, const QString& author,
                                      const std::vector<QString>& tags, const std::vector<Interval>& intervals,
                                      const std::vector<WorkoutMessage>& messages);
    static Workout createEmptyWorkout();
    // The workout document of the web service; anything but an object gives the empty workout.
    static Workout fromJson(const QJsonDocument& document);

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    QString author() const { return m_author; }
    const std::set<QString>& tags() const { return m_tags; }
    bool webWorkout() const { return m_webWorkout; }
    const std::vector<Interval>& intervals() const { return m_intervals; }
    const std::vector<WorkoutMessage>& messages() const { return m_messages; }
    std::chrono::seconds duration() const { return m_duration; }
    bool isEmpty() const { return m_intervals.empty(); }

    // For graphs and time estimates: a free ride counts as 80 % of FTP.
    double powerForTime(std::chrono::milliseconds time, int ftp) const;
    double maxPower(int ftp) const;

    Workout toWebWorkout() const;
    Workout withName(const QString& name) const;

    // Tags, the web flag, messages and duration do not take part.
    bool operator==(const Workout& other) const;
    bool operator!=(const Workout& other) const { return !(*this == other); }

    // Puts the messages in time order, joins those of one time into one (a line each) and ends
    // each no later than the next one's start.
    void updateMessageDurations();

private:
    QString m_name;
    QString m_description;
    QString m_author;
    std::set<QString> m_tags;
    bool m_webWorkout = false;
    std::vector<Interval> m_intervals;
    std::vector<WorkoutMessage> m_messages;
    std::chrono::seconds m_duration{0};
};

// Limit on one repeated block of a workout document.
inline constexpr int MAX_INTERVAL_REPEATS = 1000;

// The most one workout read from outside may hold, whatever its form, so a
// file or document cannot exhaust memory and time by expanding.
inline constexpr std::size_t MAX_WORKOUT_INTERVALS = 10000;
inline constexpr std::chrono::seconds MAX_WORKOUT_DURATION{24 * 60 * 60};

// What a workout being read has used of those limits, for the whole workout.
class WorkoutBudget
{
public:
    // Counts `count` intervals lasting `seconds` in all (negative lengths
    // count as none) when they still fit; false, with nothing counted, when
    // they do not or are not numbers.
    bool take(double count, double seconds);

private:
    double m_intervals = 0.0;
    double m_seconds = 0.0;
};

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::Workout)
