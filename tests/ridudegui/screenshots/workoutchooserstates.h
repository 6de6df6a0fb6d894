#pragma once

#include <QObject>
#include <QQmlContext>

#include <functional>

// The Choose Workout window over a small library, and the ride-start page
// with a library workout on its Workout tab or with its Coach tab open.
std::function<void(QQmlContext*, QObject*)> workoutChooserWindow();
std::function<void(QQmlContext*, QObject*)> rideStartWithLibraryWorkout(bool withWorkout);
