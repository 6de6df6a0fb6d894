#pragma once

#include <QJsonObject>
#include <QString>

namespace velomira::test {

// The demo rider's training plan: what starting a plan, skipping or riding a
// session outdoors and stopping make of the rider's training answer. The plan
// is kept as the "training" value of that answer; an empty object is no plan.
namespace demotraining {

// The rider's plan made from a plan of the catalogue (the plan answer's
// "plan") and the start request the client sends ("startDate",
// "trainingDays" 1 Monday to 7 Sunday, "missedPolicy"). Each week's sessions
// go on that week's training days from the start date on, in order. Empty
// when the request cannot start that plan.
QJsonObject started(const QJsonObject& plan, const QJsonObject& request, int userPlanId);

// The plan with one session's status changed by the action "skip", "unskip"
// or "outdoors"; empty when the plan has no such session or the action does
// not apply to it.
QJsonObject withSessionAction(const QJsonObject& training, int userSessionId, const QString& action);

// The plan with new settings ("trainingDays", "missedPolicy").
QJsonObject withSettings(const QJsonObject& training, const QJsonObject& settings);

// The plan as the rider's training answer carries it on the given day: the
// current week and the counts of its sessions.
QJsonObject asOf(const QJsonObject& training, const QString& todayIso);

} // namespace demotraining

} // namespace velomira::test
