#pragma once

#include "model/profile.h"
#include "model/raceposition.h"
#include "ridudegui/ridescene/competitorsonprofilemodel.h"
#include "ridudegui/ridescene/profilegriditem.h"
#include "ridudegui/ridescene/profilerulers.h"
#include "ridudegui/ridescene/sceneobjects.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velomira::ridudegui {

class SceneGraphProfileItem;

// One elevation profile of the ride screen: works out the stretch shown
// (the whole course, or a window travelling with the rider), its altitude
// range, and the points of the rider, the competitors and the ruler marks.
// The chart is its scene-graph child; it draws nothing itself.
class CombinedProfileQuickItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CombinedProfileItem)
    Q_PROPERTY(velomira::ridudegui::RideWrapper* ride READ ride WRITE setRide)
    Q_PROPERTY(QObject* raceCompetitors READ raceCompetitors WRITE setRaceCompetitors NOTIFY raceCompetitorsChanged)
    Q_PROPERTY(double riderDistance READ riderDistance WRITE setRiderDistance)
    Q_PROPERTY(double riderAltitude READ riderAltitude WRITE setRiderAltitude)
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY movingChanged)
    Q_PROPERTY(bool fullWidth READ fullWidth WRITE setFullWidth NOTIFY fullWidthChanged)
    Q_PROPERTY(QPointF riderPosition READ riderPosition NOTIFY riderPositionChanged)
    // How far the distance ruler is shifted left: a moving profile lays its
    // marks over a stretch longer than the chart once and moves them as a whole.
    Q_PROPERTY(double contentX READ contentX NOTIFY contentXChanged)
    Q_PROPERTY(QObject* distanceTextModel READ distanceTextModel CONSTANT)
    Q_PROPERTY(QObject* altitudeTextModel READ altitudeTextModel CONSTANT)
    Q_PROPERTY(QObject* competitorsModel READ competitorsModel CONSTANT)
    // The gridlines over the chart, whose looks the scene sets.
    Q_PROPERTY(velomira::ridudegui::ProfileGridItem* gridlines READ gridlines CONSTANT)

public:
    explicit CombinedProfileQuickItem(QQuickItem* parent = nullptr);

    static float distanceToX(double distance, velomira::model::Range range, double width);
    static float altitudeToY(double altitude, velomira::model::Range range, double height);

    RideWrapper* ride() const { return m_ride; }
    QObject* raceCompetitors() const { return m_raceCompetitors; }
    double riderDistance() const { return m_riderDistance; }
    double riderAltitude() const { return m_riderAltitude; }
    bool moving() const { return m_moving; }
    bool fullWidth() const { return m_rulers->fullWidth(); }
    QPointF riderPosition() const { return m_riderPosition; }
    double contentX() const { return m_contentX; }
    ProfileRulerTextModel* distanceTextModel() const { return m_rulers->distanceTextModel(); }
    ProfileRulerTextModel* altitudeTextModel() const { return m_rulers->altitudeTextModel(); }
    CompetitorsOnProfileModel* competitorsModel() const { return m_competitorsModel; }
    velomira::model::Range distanceRange() const { return m_distanceRange; }
    velomira::model::Range altitudeRange() const { return m_altitudeRange; }
    SceneGraphProfileItem* chart() const { return m_chart; }
    ProfileGridItem* gridlines() const { return m_grid; }

signals:
    void raceCompetitorsChanged(QObject* raceCompetitors);
    void movingChanged(bool moving);
    void fullWidthChanged(bool fullWidth);
    void riderPositionChanged(QPointF riderPosition);
    void contentXChanged();

public slots:
    void setRide(velomira::ridudegui::RideWrapper* ride);
    void setRiderDistance(double distance);
    void setRiderAltitude(double altitude);
    void setMoving(bool moving);
    void setFullWidth(bool fullWidth);
    // Any object with the race's signal
    // currentCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition>).
    void setRaceCompetitors(QObject* raceCompetitors);
    void onRaceCompetitorPositionsUpdated(const std::vector<velomira::model::CompetitorRacePosition>& positions);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    velomira::model::Range calculateRangeForStaticProfile() const;
    velomira::model::Range calculateDistanceRangeForMovingProfile() const;
    void updateAltitudeRange(velomira::model::Range distanceRange, bool steady = false);
    void placeDistanceRuler(bool rebuild);
    QPointF calculateRiderPosition(double distance, double altitude) const;
    void layoutChart();
    void placeCompetitors();
    void placeGridlines();
    // Places the chart and the rider at the rider's distance and altitude.
    void followRider();
    // True, and noted for when the profile is seen again, while it is hidden.
    bool heldWhileHidden();

    QPointer<RideWrapper> m_ride;
    QPointer<QObject> m_raceCompetitors;
    velomira::model::Profile m_profile;
    velomira::model::Range m_distanceRange;
    velomira::model::Range m_altitudeRange;
    double m_riderDistance = 0.0;
    double m_riderAltitude = 0.0;
    QPointF m_riderPosition;
    bool m_moving = false;
    QRectF m_chartRect;
    velomira::model::Range m_rulerPage;
    double m_rulerPageLength = 0.0;
    double m_contentX = 0.0;
    std::vector<velomira::model::CompetitorRacePosition> m_positions;
    // A hidden profile only notes where the rider and the race are, and
    // follows them once it is seen again: its every move would ask the
    // window for a frame.
    bool m_followWhenShown = false;
    CompetitorsOnProfileModel* m_competitorsModel;
    SceneGraphProfileItem* m_chart;
    ProfileGridItem* m_grid;
    ProfileRulersItem* m_rulers;
};

} // namespace velomira::ridudegui
