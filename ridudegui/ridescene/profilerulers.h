#pragma once

#include "generalgui/quantityprinter.h"
#include "model/profile.h"
#include "model/quantities.h"
#include "model/unitconverter.h"

#include "ridudegui/ridescene/positionedrowsmodel.h"

#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace velomira::ridudegui {

// One ruler mark: its value (metres from the course start, or an altitude)
// and where its label goes on the profile.
struct ProfileRulerTextItem
{
    double value = 0.0;
    QPointF pos;
};

// The labels of one ruler. Rows change in place while their number stays,
// so the scene moves existing labels instead of recreating them.
class ProfileRulerTextModel : public PositionedRowsModel<ProfileRulerTextItem>
{
    Q_OBJECT

public:
    enum Roles { DistanceRole = Qt::UserRole + 1, PosRole, TextRole };

    ProfileRulerTextModel(velomira::model::quantities::Quantity quantity, QObject* parent);

    void setItems(const std::vector<ProfileRulerTextItem>& items);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool sameSubject(const ProfileRulerTextItem& a, const ProfileRulerTextItem& b) const override;

private:
    QString textForItem(const ProfileRulerTextItem& item) const;

    velomira::model::quantities::Quantity m_quantity;
    velomira::generalgui::QuantityPrinter* m_printer;
};

// Chooses the distance and altitude marks of a profile for the ranges shown
// and publishes them, with their places, as two label models.
class ProfileRulersItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using Mapping = std::function<float(double value, velomira::model::Range range, double length)>;

    explicit ProfileRulersItem(QObject* parent = nullptr);
    ProfileRulersItem(Mapping distanceMapping, Mapping altitudeMapping, QObject* parent);

    ProfileRulerTextModel* distanceTextModel() const { return m_distanceTextModel; }
    ProfileRulerTextModel* altitudeTextModel() const { return m_altitudeTextModel; }
    bool fullWidth() const { return m_fullWidth; }
    const std::vector<double>& distanceMarkers() const { return m_distanceMarkers; }
    const std::vector<double>& altitudeMarkers() const { return m_altitudeMarkers; }

public slots:
    void setDistanceRange(velomira::model::Range range);
    void setCourseStartDistance(double distance);
    void setAltitudeRange(velomira::model::Range range);
    void setProfileHeight(double height);
    void setMoving(bool moving);
    void setTotalSize(QSizeF size);
    // The width the distance range is laid over when it is not the total
    // width: a ruler longer than the chart that moves as a whole.
    void setDistanceLength(double length);
    void setFullWidth(bool fullWidth);

private:
    void updateDistanceMarkers();
    void updateAltitudeMarkers();
    void updateDistanceMarkerTextModel();
    void updateAltitudeMarkerTextModel();
    double determineDistanceMarkerDifference() const;
    double determineAltitudeMarkerDifference();
    static std::vector<double> calculateAltitudeMarkerDistanceForSystem(const velomira::model::UnitConverter& converter);

    ProfileRulerTextModel* m_distanceTextModel;
    ProfileRulerTextModel* m_altitudeTextModel;
    QSizeF m_totalSize{-1, -1};
    double m_distanceLength = -1.0;
    bool m_fullWidth = false;
    velomira::model::Range m_distanceRange;
    double m_courseStartDistance = 0.0;
    std::vector<double> m_distanceMarkers;
    velomira::model::Range m_altitudeRange;
    double m_profileHeight = 0.0;
    std::vector<double> m_altitudeMarkers;
    double m_lastAltitudeSpacing = -1.0;
    double m_lastAltitudeTarget = -1.0;
    Mapping m_distanceMapping;
    Mapping m_altitudeMapping;
    bool m_moving = false;
    velomira::model::UnitConverter m_unitConverter;
    std::vector<double> m_altitudeSpacings;
};

} // namespace velomira::ridudegui
