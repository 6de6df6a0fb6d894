#pragma once

#include "ride/session/workoutplayer.h"
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velomira::ridudegui {

// The profile of the whole running workout: one block per interval, as wide
// as it lasts and as high as its power target, coloured by training zone,
// with a lighter band along each top and the intervals already ridden faded.
// One geometry node with per-vertex colours; the queries place the strip's
// labels, FTP line and power trace over the blocks.
class WorkoutProfileQuickItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WorkoutProfileItem)
    Q_PROPERTY(velomira::ride::WorkoutPlayer* workoutPlayer READ workoutPlayer WRITE setWorkoutPlayer NOTIFY
                   workoutPlayerChanged)
    Q_PROPERTY(double ftpMultiplier READ ftpMultiplier WRITE setFtpMultiplier NOTIFY ftpMultiplierChanged)
    Q_PROPERTY(double yForFtp READ yForFtp NOTIFY yForFtpChanged)
    Q_PROPERTY(int currentInterval READ currentInterval WRITE setCurrentInterval NOTIFY currentIntervalChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(double edgeWidth READ edgeWidth WRITE setEdgeWidth NOTIFY edgeWidthChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit WorkoutProfileQuickItem(QQuickItem* parent = nullptr);

    velomira::ride::WorkoutPlayer* workoutPlayer() const { return m_workoutPlayer; }
    double ftpMultiplier() const { return m_ftpMultiplier; }
    double yForFtp() const;
    int currentInterval() const { return m_currentInterval; }
    QColor backgroundColor() const { return m_backgroundColor; }
    double edgeWidth() const { return m_edgeWidth; }
    int revision() const { return m_revision; }

    void setCurrentInterval(int currentInterval);
    void setBackgroundColor(const QColor& color);
    void setEdgeWidth(double edgeWidth);

    Q_INVOKABLE int intervalCount() const;
    Q_INVOKABLE double intervalStartSeconds(int index) const;
    Q_INVOKABLE double intervalSeconds(int index) const;
    Q_INVOKABLE double intervalWatts(int index, bool atEnd) const;
    Q_INVOKABLE bool intervalIsFree(int index) const;
    Q_INVOKABLE double totalSeconds() const;
    Q_INVOKABLE double yForWatts(double watts) const;

    // The triangles of the profile, as the next frame draws them.
    std::vector<QSGGeometry::ColoredPoint2D> createPoints() const;

public slots:
    void setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer);
    void setFtpMultiplier(double multiplier);

signals:
    void revisionChanged();
    void currentIntervalChanged();
    void backgroundColorChanged();
    void edgeWidthChanged();
    void workoutPlayerChanged();
    void ftpMultiplierChanged();
    void yForFtpChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    int effectiveFtp() const;
    double powerScale() const;
    QColor stateColor(QColor color, int index, bool lighten) const;
    void pushQuad(std::vector<QSGGeometry::ColoredPoint2D>& points, double x0, double x1, double top0, double top1,
                  const QColor& color) const;
    void raiseRevision();

    QPointer<velomira::ride::WorkoutPlayer> m_workoutPlayer;
    double m_ftpMultiplier = 1.0;
    int m_currentInterval = -1;
    int m_revision = 0;
    QColor m_backgroundColor = QColor(8, 11, 16);
    double m_edgeWidth = 0.0;
};

} // namespace velomira::ridudegui
