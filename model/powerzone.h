#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace velomira::model {

// One training zone of power, its bounds in watts (both inclusive) derived from the rider's FTP.
class PowerZone {
public:
    PowerZone(const QString& name, const QColor& color, int lowerBound, int upperBound);

    static std::vector<PowerZone> zonesForFtp(int ftp);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    int lowerBound() const { return m_lowerBound; }
    int upperBound() const { return m_upperBound; }

private:
    QString m_name;
    QColor m_color;
    int m_lowerBound;
    int m_upperBound;
};

} // namespace velomira::model
