#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The ride screen's text sizes that do not follow the window's scale.
class RideText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int smallestPixelSize READ smallestPixelSizeValue CONSTANT)

public:
    // The least size of any text on the ride screen, in window pixels. The
    // rider reads it from the saddle, a metre or more from a laptop screen:
    // 11 px there is about the size of 8 pt print at reading distance, the
    // least a glance takes in without leaning forward. The HUD's own scale
    // (the window's width over 2800) would set its labels at 8-9 px in a
    // 1024 px window; there this floor wins.
    static constexpr int smallestPixelSize = 11;

    using QObject::QObject;
    int smallestPixelSizeValue() const { return smallestPixelSize; }
};

} // namespace velomira::ridudegui
