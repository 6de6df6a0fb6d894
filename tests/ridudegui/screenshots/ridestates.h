#pragma once

#include <QObject>
#include <QQmlContext>
#include <QString>

#include <functional>

// The back-ends behind the ride-start page and the save window in the
// catalogue's states.
std::function<void(QQmlContext*, QObject*)> rideStartPage(bool loop, bool withWorkout, bool downloading);
std::function<void(QQmlContext*, QObject*)> saveRideWindow(const QString& message, int progress);
std::function<void(QQmlContext*, QObject*)> endRunWindow();
