#pragma once

#include <QObject>
#include <QQmlContext>
#include <QString>

#include <functional>

// The back-ends behind the ride-start page and the save window in the
// catalogue's states.
std::function<void(QQmlContext*, QObject*)> rideStartPage(bool loop, bool withWorkout, bool downloading);
std::function<void(QQmlContext*, QObject*)> saveRideWindow(const QString& message, int progress,
                                                           const QString& outcome);
// The end-of-ride dialog: a local ride stopped while riding; a rated web ride
// with its standings; a personal best saved from the cool-down.
enum class EndRunShot { Riding, WebRated, PersonalBest };
std::function<void(QQmlContext*, QObject*)> endRunWindow(EndRunShot shot);
// The ride-start page with recorded competitors, two of them picked.
std::function<void(QQmlContext*, QObject*)> rideStartWithCompetitors();
// The competitor tables and workout graphs on their own; selected rows picked.
std::function<void(QQmlContext*, QObject*)> competitorTables(bool withRows);
// The create-course window over the catalogue ride; a named range when named.
std::function<void(QQmlContext*, QObject*)> createCourseWindow(bool named);
