#pragma once

#include <QColor>
#include <QDate>
#include <QMetaType>
#include <QString>

namespace velomira::model {

// A participant of a race. Identity, ordering and equality use only the id,
// which stays the same for a whole race.
class Competitor
{
public:
    enum Type : int {
        THIS_RIDER = 0,
        RECORDED = 1,
        LIVE = 2,
        PACER = 3,
        FASTEST_LAP_GHOST = 4,
        NONE = 5,
    };

    Competitor();
    Competitor(int id, const QString& name, double weightInKg, const QDate& rideDate, QColor color,
               Competitor::Type type);

    int id() const { return m_id; }
    const QString& name() const { return m_name; }
    double weightInKg() const { return m_weightInKg; }
    const QDate& rideDate() const { return m_rideDate; }
    QColor color() const { return m_color; }
    Type type() const { return m_type; }
    int pacerDynamicWatts() const { return m_pacerDynamicWatts; }

    void setPacerDynamicWatts(int watts) { m_pacerDynamicWatts = watts; }

    bool isThisRider() const { return m_type == THIS_RIDER; }
    bool isRecordedCompetitor() const { return m_type == RECORDED; }
    bool isLiveCompetitor() const { return m_type == LIVE; }
    bool isPacer() const { return m_type == PACER; }
    bool isFastestLapGhost() const { return m_type == FASTEST_LAP_GHOST; }
    bool isValid() const { return m_type != NONE; }

    // The name shown in the ranking list: initials of the leading words and
    // the last word in full.
    QString shortName() const;

private:
    int m_id = 0;
    QString m_name;
    double m_weightInKg = -1.0;
    QDate m_rideDate;
    QColor m_color;
    Type m_type = NONE;
    int m_pacerDynamicWatts = 0;
};

bool operator<(const Competitor& a, const Competitor& b);
bool operator==(const Competitor& a, const Competitor& b);
bool operator!=(const Competitor& a, const Competitor& b);

// The colour of the n-th competitor, cycling through a palette of twelve.
QColor colorForCompetitor(int n);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::Competitor)
