/*
 * Declares the QML element that shows a ride's profile; its properties feed paint(), and
 * tooltipForX() reads the same ride for the text under the pointer.
 */
#pragma once

#include "generalgui/profilepainter.h"
#include "model/reallifevideo.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// One ride's elevation profile, with one course of it highlighted or with the
// distance and altitude markers of the whole ride.
class RideProfileItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Anything but a ride (null while the pane has no back-end) draws nothing.
    Q_PROPERTY(QVariant rlv READ rlvValue WRITE setRlvValue NOTIFY rlvChanged)
    Q_PROPERTY(bool showMarkers READ showMarkers WRITE setShowMarkers NOTIFY showMarkersChanged)
    Q_PROPERTY(bool transparentBackground READ transparentBackground WRITE setTransparentBackground NOTIFY
                   transparentBackgroundChanged)
    Q_PROPERTY(QColor themeColor READ themeColor WRITE setThemeColor NOTIFY themeColorChanged)
    Q_PROPERTY(double highlightStartDistance READ highlightStartDistance WRITE setHighlightStartDistance NOTIFY
                   highlightChanged)
    Q_PROPERTY(double highlightEndDistance READ highlightEndDistance WRITE setHighlightEndDistance NOTIFY
                   highlightChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY highlightChanged)

public:
    explicit RideProfileItem(QQuickItem* parent = nullptr);

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    void setRlv(const velomira::model::RealLifeVideo& rlv);
    // Wraps a ride even when none is set, so QML that wrote null reads back an invalid ride, not
    // null.
    QVariant rlvValue() const { return QVariant::fromValue(m_rlv); }
    void setRlvValue(const QVariant& value);
    bool showMarkers() const { return m_showMarkers; }
    void setShowMarkers(bool show);
    bool transparentBackground() const { return m_transparent; }
    void setTransparentBackground(bool transparent);
    QColor themeColor() const { return m_themeColor; }
    void setThemeColor(const QColor& color);
    double highlightStartDistance() const { return m_highlightStart; }
    void setHighlightStartDistance(double distance);
    double highlightEndDistance() const { return m_highlightEnd; }
    void setHighlightEndDistance(double distance);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color);

    // Takes x in item coordinates, from 0 to width() inclusive. Outside that range, or without a
    // valid ride, the result is an empty string.
    Q_INVOKABLE QString tooltipForX(double x) const;

    void paint(QPainter* painter) override;

signals:
    void rlvChanged();
    void showMarkersChanged();
    void transparentBackgroundChanged();
    void themeColorChanged();
    // Shared by the start, the end and the colour of the highlight, so a change to one makes
    // bindings on all three read again.
    void highlightChanged();

private:
    // Kept between paints; paint() sets its fillBackground from m_transparent before each drawing.
    ProfilePainter m_painter;
    velomira::model::RealLifeVideo m_rlv;
    // Has no visible effect while a valid highlight is set, since paint() tests the highlight
    // first.
    bool m_showMarkers = false;
    bool m_transparent = false;
    QColor m_themeColor;
    // A negative start means no highlight. VideoDetailsBackend returns the same -1.0 for a course
    // without a start of its own.
    double m_highlightStart = -1.0;
    double m_highlightEnd = -1.0;
    // A default-constructed QColor is invalid, so no highlight is drawn until a valid colour has
    // been set, whatever the distances are.
    QColor m_highlightColor;
};

} // namespace velomira::ridudegui
