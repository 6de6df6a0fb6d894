#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The Training page's data for the catalogue's states: "plans" leaves the
// rider without a plan, "open" opens one in place, "error" adds a refused action.
struct TrainingDemo
{
    QVariantList categories;
    QVariantMap myPlan;
    QVariantMap nextSession;
    QVariantList schedule;
    QVariantMap plan;
    QVariantList planWeeks;
    QString actionError;
};

TrainingDemo trainingDemo(const QString& state);
