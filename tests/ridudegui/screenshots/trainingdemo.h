#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The Training page's data for the catalogue's states: "plans" leaves the
// rider without a plan, "open" opens one in place, "error" adds a refused
// action, "finished" ends the plan. Today is Wednesday 16 December 2026.
struct TrainingDemo
{
    QVariantList categories;
    QVariantMap myPlan;
    QVariantMap nextSession;
    QVariantList schedule;
    QVariantMap plan;
    QVariantList planWeeks;
    QString actionError;
    QVariantList workouts;
};

TrainingDemo trainingDemo(const QString& state);
