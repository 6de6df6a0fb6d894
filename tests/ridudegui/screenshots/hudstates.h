#pragma once

#include <QQmlContext>
#include <QString>

#include <functional>

// The ride HUD at a moment of a ride: the dial bar in a preset, placement and
// theme, with or without a workout, over a still of the video.
std::function<void(QQmlContext*, QObject*)> rideHud(const QString& preset, bool workout, bool docked,
                                                    bool vertical = false, const QString& theme = {});
