#pragma once

#include "model/reallifevideo.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velomira::generalgui {
class ProfilePainter;
}

namespace velomira::ridudegui {

// A ride's whole elevation profile as a picture, with or without marks and
// with an optional highlighted stretch. Finished pictures are kept in one
// cache for the whole process, so many cards showing the same ride at the
// same size cost one painting.
class RideProfileItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Anything but a ride (null while a pane has no back-end) draws nothing.
    Q_PROPERTY(QVariant rlv READ rlvValue WRITE setRlvValue NOTIFY rlvChanged)
    Q_PROPERTY(bool showMarkers READ showMarkers WRITE setShowMarkers NOTIFY showMarkersChanged)
    Q_PROPERTY(double highlightStartDistance READ highlightStartDistance WRITE setHighlightStartDistance NOTIFY
                   highlightChanged)
    Q_PROPERTY(double highlightEndDistance READ highlightEndDistance WRITE setHighlightEndDistance NOTIFY
                   highlightChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY highlightChanged)
    Q_PROPERTY(QColor themeColor READ themeColor WRITE setThemeColor NOTIFY themeColorChanged)
    // The ground the marks' labels are drawn on, so that they read over the
    // slope colours; unset: straight on the chart.
    Q_PROPERTY(QColor labelGround READ labelGround WRITE setLabelGround NOTIFY labelGroundChanged)
    Q_PROPERTY(bool transparentBackground READ transparentBackground WRITE setTransparentBackground NOTIFY
                   transparentBackgroundChanged)

public:
    explicit RideProfileItem(QQuickItem* parent = nullptr);

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    bool showMarkers() const { return m_showMarkers; }
    double highlightStartDistance() const { return m_highlightStartDistance; }
    double highlightEndDistance() const { return m_highlightEndDistance; }
    QColor highlightColor() const { return m_highlightColor; }
    QColor themeColor() const { return m_themeColor; }
    QColor labelGround() const;
    void setLabelGround(const QColor& color);
    bool transparentBackground() const { return m_transparentBackground; }

    void setRlv(const velomira::model::RealLifeVideo& rlv);
    QVariant rlvValue() const { return QVariant::fromValue(m_rlv); }
    void setRlvValue(const QVariant& value);
    void setShowMarkers(bool showMarkers);
    void setHighlightStartDistance(double distance);
    void setHighlightEndDistance(double distance);
    void setHighlightColor(const QColor& color);
    void setThemeColor(const QColor& color);
    void setTransparentBackground(bool transparent);

    Q_INVOKABLE QString tooltipForX(double x) const;

    void paint(QPainter* painter) override;

    // The key under which the picture of the current state is cached.
    QString imageKey(int width, int height) const;
    // How many pictures have been painted anew, by every item of the process.
    static int paintedImageCount();

signals:
    void rlvChanged();
    void showMarkersChanged();
    void highlightChanged();
    void themeColorChanged();
    void labelGroundChanged();
    void transparentBackgroundChanged();

private:
    QImage paintImage(int width, int height) const;

    velomira::model::RealLifeVideo m_rlv;
    bool m_showMarkers = false;
    double m_highlightStartDistance = -1.0;
    double m_highlightEndDistance = -1.0;
    QColor m_highlightColor;
    QColor m_themeColor;
    bool m_transparentBackground = false;
    generalgui::ProfilePainter* m_painter;
};

} // namespace velomira::ridudegui
