#pragma once

#include "model/competitor.h"
#include "model/raceposition.h"
#include "model/ranking.h"
#include "ridudegui/panels/rankinglistmodel.h"
#include "util/timestamp.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <utility>
#include <vector>

namespace velomira::ridudegui {

// The other riders where the live map draws them: one row per competitor
// (never the rider), in ascending competitor id.
class CompetitorPositionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CompetitorPositionModel belongs to RaceCompetitors")

public:
    enum Role : int {
        ColorRole = Qt::UserRole + 1,
        CoordinateRole,
        OpacityRole,
    };

    explicit CompetitorPositionModel(QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The same number of rows moves them in place (coordinate only); any
    // other number resets the list.
    void setPositions(const std::vector<velomira::model::CompetitorRacePosition>& positions);
    void updateItems(const std::vector<velomira::model::CompetitorRacePosition>& positions);

private:
    std::vector<velomira::model::CompetitorRacePosition> m_rows;
};

// Bridges the race thread's reports (every 250 ms positions, every second the
// standings) and the simulation's steps: at every step each competitor is
// placed between its last two reported positions. GUI thread only.
class RaceCompetitors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velomira::ridudegui::CompetitorPositionModel* competitorPositionModel READ competitorPositionModel CONSTANT)
    Q_PROPERTY(velomira::ridudegui::RankingListModel* rankingListModel READ rankingListModel CONSTANT)
    Q_PROPERTY(bool rankingAvailable READ rankingAvailable NOTIFY rankingAvailableChanged)
    Q_PROPERTY(bool raceFinished READ raceFinished WRITE setRaceFinished NOTIFY raceFinishedChanged)

public:
    explicit RaceCompetitors(QObject* parent = nullptr);

    std::vector<velomira::model::CompetitorRacePosition> currentCompetitorPositions() const;
    RankingListModel* rankingListModel() const { return m_rankingListModel; }
    CompetitorPositionModel* competitorPositionModel() const { return m_positionModel; }
    bool rankingAvailable() const;
    bool raceFinished() const { return m_raceFinished; }

public slots:
    void setPositionForCompetitor(const velomira::model::Competitor& competitor,
                                  const velomira::model::RacePosition& position,
                                  const velomira::model::RacePosition& nextPosition);
    void setCompetitorRemoved(const velomira::model::Competitor& competitor);
    void setCurrentRaceTime(const velomira::util::time::TimestampType& raceTime);
    void setRanking(const velomira::model::Ranking& ranking);
    void setRaceFinished(bool finished);

signals:
    void currentCompetitorPositionsUpdated(
        const std::vector<velomira::model::CompetitorRacePosition>& currentCompetitorPositions);
    void rankingAvailableChanged(bool available);
    void raceFinishedChanged(bool raceFinished);

private:
    std::map<velomira::model::Competitor, std::pair<velomira::model::RacePosition, velomira::model::RacePosition>>
        m_competitors;
    velomira::util::time::TimestampType m_raceTime{};
    bool m_raceFinished = false;
    CompetitorPositionModel* m_positionModel;
    RankingListModel* m_rankingListModel;
};

} // namespace velomira::ridudegui
