/*
 * Holds the fonts, colours, sizes and switches of one HUD theme and hands them to QML as constant
 * properties. The constructor takes the theme's id, and resolveId turns an arbitrary id into one
 * that names a theme. Each property reads a getter and each getter returns one private member, so
 * nothing is computed on read. There is no change signal and no public setter: QML may keep the
 * first value it reads, so the values have to be in place before the object reaches a view. A
 * different look needs another object, not a change to this one.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The look of the ride HUD for one named theme; fixed for a ride.
class RideHudTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RideHudTheme is created by RideGuiControl")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString metricsFontFamily READ metricsFontFamily CONSTANT)
    Q_PROPERTY(QString metricsLabelFontFamily READ metricsLabelFontFamily CONSTANT)
    Q_PROPERTY(QColor metricsTextColor READ metricsTextColor CONSTANT)
    Q_PROPERTY(bool metricsTextOutlined READ metricsTextOutlined CONSTANT)
    Q_PROPERTY(QColor metricsOutlineColor READ metricsOutlineColor CONSTANT)
    Q_PROPERTY(int metricsPanelRadius READ metricsPanelRadius CONSTANT)
    Q_PROPERTY(QColor metricsSeparatorColor READ metricsSeparatorColor CONSTANT)
    Q_PROPERTY(bool metricsCellBoxed READ metricsCellBoxed CONSTANT)
    Q_PROPERTY(QColor metricsCellBorderColor READ metricsCellBorderColor CONSTANT)
    Q_PROPERTY(int metricsCellBorderWidth READ metricsCellBorderWidth CONSTANT)
    Q_PROPERTY(int metricsLabelInset READ metricsLabelInset CONSTANT)
    Q_PROPERTY(double metricsValueColumnRatio READ metricsValueColumnRatio CONSTANT)
    Q_PROPERTY(QColor metricsCellGroundColor READ metricsCellGroundColor CONSTANT)
    Q_PROPERTY(QColor metricsPanelTintColor READ metricsPanelTintColor CONSTANT)
    Q_PROPERTY(bool metricsPanelOpaqueWhenDocked READ metricsPanelOpaqueWhenDocked CONSTANT)
    // The least opacity of the panel over the video, whatever the rider's
    // setting: dark figures need a light ground under them on a dark picture.
    Q_PROPERTY(double metricsPanelMinimumOpacity READ metricsPanelMinimumOpacity CONSTANT)
    Q_PROPERTY(double metricsFontScale READ metricsFontScale CONSTANT)
    Q_PROPERTY(QColor profileGroundColor READ profileGroundColor CONSTANT)
    Q_PROPERTY(QColor profileBorderColor READ profileBorderColor CONSTANT)
    Q_PROPERTY(int profileBorderWidth READ profileBorderWidth CONSTANT)
    Q_PROPERTY(int profileInset READ profileInset CONSTANT)
    Q_PROPERTY(QColor profileLabelColor READ profileLabelColor CONSTANT)
    Q_PROPERTY(QString profileLabelFontFamily READ profileLabelFontFamily CONSTANT)
    Q_PROPERTY(QString profileLabelFontStyleName READ profileLabelFontStyleName CONSTANT)
    Q_PROPERTY(double profileLabelFontScale READ profileLabelFontScale CONSTANT)
    Q_PROPERTY(QColor profileGridlineColor READ profileGridlineColor CONSTANT)
    Q_PROPERTY(QColor profileMinorGridlineColor READ profileMinorGridlineColor CONSTANT)
    Q_PROPERTY(bool profileMarkerOutlineDark READ profileMarkerOutlineDark CONSTANT)
    Q_PROPERTY(QColor riderMarkerColor READ riderMarkerColor CONSTANT)

public:
    static const QString modernId;
    static const QString classicId;
    static const QString daylightId;

    // parent has no default, so the creator has to settle ownership: a parent deletes the theme
    // with itself, while with a null parent the creator must delete it, and not before the last
    // view has stopped reading it.
    RideHudTheme(const QString& id, QObject* parent);

    // The id itself when it names a theme exactly, else the modern one.
    static QString resolveId(const QString& id);

    // A new theme value needs a Q_PROPERTY, a getter here, a member below and a value in each
    // theme that should differ from the member's initialiser.
    QString id() const { return m_id; }
    QString metricsFontFamily() const { return m_metricsFontFamily; }
    QString metricsLabelFontFamily() const { return m_metricsLabelFontFamily; }
    QColor metricsTextColor() const { return m_metricsTextColor; }
    bool metricsTextOutlined() const { return m_metricsTextOutlined; }
    QColor metricsOutlineColor() const { return m_metricsOutlineColor; }
    int metricsPanelRadius() const { return m_metricsPanelRadius; }
    QColor metricsSeparatorColor() const { return m_metricsSeparatorColor; }
    bool metricsCellBoxed() const { return m_metricsCellBoxed; }
    QColor metricsCellBorderColor() const { return m_metricsCellBorderColor; }
    int metricsCellBorderWidth() const { return m_metricsCellBorderWidth; }
    int metricsLabelInset() const { return m_metricsLabelInset; }
    double metricsValueColumnRatio() const { return m_metricsValueColumnRatio; }
    QColor metricsCellGroundColor() const { return m_metricsCellGroundColor; }
    QColor metricsPanelTintColor() const { return m_metricsPanelTintColor; }
    bool metricsPanelOpaqueWhenDocked() const { return m_metricsPanelOpaqueWhenDocked; }
    double metricsPanelMinimumOpacity() const { return m_metricsPanelMinimumOpacity; }
    double metricsFontScale() const { return m_metricsFontScale; }
    QColor profileGroundColor() const { return m_profileGroundColor; }
    QColor profileBorderColor() const { return m_profileBorderColor; }
    int profileBorderWidth() const { return m_profileBorderWidth; }
    int profileInset() const { return m_profileInset; }
    QColor profileLabelColor() const { return m_profileLabelColor; }
    QString profileLabelFontFamily() const { return m_profileLabelFontFamily; }
    QString profileLabelFontStyleName() const { return m_profileLabelFontStyleName; }
    double profileLabelFontScale() const { return m_profileLabelFontScale; }
    QColor profileGridlineColor() const { return m_profileGridlineColor; }
    QColor profileMinorGridlineColor() const { return m_profileMinorGridlineColor; }
    bool profileMarkerOutlineDark() const { return m_profileMarkerOutlineDark; }
    QColor riderMarkerColor() const { return m_riderMarkerColor; }

private:
    // Private because the properties are declared CONSTANT: a call after QML has read a value
    // would change the member without any signal, and the view would go on showing the old look,
    // or a mix where some values are read later.
    void setModern();
    void setClassic();
    void setDaylight();

    QString m_id;
    QString m_metricsFontFamily;
    QString m_metricsLabelFontFamily;
    // A default QColor is invalid, which is not the same as transparent: its alpha is full. A
    // theme that wants no colour in some place has to set a transparent one.
    QColor m_metricsTextColor;
    // Numbers and switches carry an initialiser because plain C++ types would otherwise hold
    // garbage until assigned; strings and colours have constructors that give a defined state.
    bool m_metricsTextOutlined = false;
    QColor m_metricsOutlineColor;
    int m_metricsPanelRadius = 0;
    QColor m_metricsSeparatorColor;
    bool m_metricsCellBoxed = false;
    QColor m_metricsCellBorderColor;
    int m_metricsCellBorderWidth = 0;
    int m_metricsLabelInset = 0;
    double m_metricsValueColumnRatio = 0.5;
    QColor m_metricsCellGroundColor;
    QColor m_metricsPanelTintColor;
    bool m_metricsPanelOpaqueWhenDocked = false;
    // 0.0 sets no lower bound, so the rider's own setting counts in full. With a floor of 0.6, a
    // setting of 0.3 would give 0.6 and a setting of 0.8 would stay 0.8.
    double m_metricsPanelMinimumOpacity = 0.0;
    double m_metricsFontScale = 1.0;
    QColor m_profileGroundColor;
    QColor m_profileBorderColor;
    int m_profileBorderWidth = 0;
    int m_profileInset = 0;
    QColor m_profileLabelColor;
    QString m_profileLabelFontFamily;
    QString m_profileLabelFontStyleName;
    double m_profileLabelFontScale = 1.0;
    QColor m_profileGridlineColor;
    QColor m_profileMinorGridlineColor;
    bool m_profileMarkerOutlineDark = false;
    // The one colour with an initialiser: it is valid and black even when a theme sets nothing for
    // it.
    QColor m_riderMarkerColor = Qt::black;
};

} // namespace velomira::ridudegui
