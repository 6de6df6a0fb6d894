#include "trainingdemo.h"

#include <QJsonDocument>

TrainingDemo trainingDemo(const QString& state)
{
    TrainingDemo demo;
    const auto json = [](const char* text) { return QJsonDocument::fromJson(text).toVariant(); };
    demo.categories = json(R"([
        {"id": 3, "name": "Threshold", "color": "#f76707",
         "blurb": "Raise your threshold power with sweet spot and threshold work.",
         "plans": [{"slug": "ftp-boost", "name": "FTP Boost", "summary": "Six weeks to lift your threshold.",
                    "levelName": "Intermediate", "weeks": 6, "hoursText": "5.0 h / week"},
                   {"slug": "sweet-spot", "name": "Sweet Spot Base <fast>", "summary": "Long sweet spot blocks.",
                    "levelName": "Advanced", "weeks": 8, "hoursText": "6.5 h / week"}]},
        {"id": 1, "name": "Getting started", "color": "#2fb344",
         "blurb": "Short, friendly plans to build the habit and learn how each effort feels.",
         "plans": [{"slug": "first-rides", "name": "First Rides", "summary": "Get going, gently.",
                    "levelName": "Beginner", "weeks": 4, "hoursText": "2.0 h / week"}]}])").toList();
    if (state.contains(QLatin1String("plans")))
        return demo;
    const QVariantList sessions = json(R"([
        {"userSessionID": 501, "name": "Tempo", "key": "w:1", "dateText": "Mon 14 Dec", "roleText": "Key",
         "durationText": "30 min", "statusText": "Done"},
        {"userSessionID": 502, "name": "Spin-ups", "key": "w:2", "dateText": "Tue 15 Dec",
         "roleText": "Recovery", "durationText": "15 min", "statusText": "Skipped", "canUnskip": true},
        {"userSessionID": 503, "name": "Over-unders", "key": "w:3", "dateText": "Wed 16 Dec", "roleText": "Key",
         "dayText": "Wednesday 16 December", "durationText": "1 h 5 min", "statusText": "Planned",
         "isToday": true, "canRide": true, "canSkip": true},
        {"userSessionID": 504, "name": "Endurance", "key": "w:4", "dateText": "Sat 19 Dec",
         "durationText": "1 h 30 min", "statusText": "Planned", "canRide": true, "canSkip": true}])").toList();
    demo.myPlan = json(R"({"name": "Base Builder", "currentWeek": 2, "weeks": 8, "done": 5, "total": 24,
                      "progress": 0.21})").toMap();
    demo.nextSession = sessions.at(2).toMap();
    demo.schedule = {QVariantMap{{QStringLiteral("week"), 2}, {QStringLiteral("sessions"), sessions}}};
    if (state.contains(QLatin1String("open"))) {
        demo.plan = json(R"({"planID": 7, "name": "FTP Boost", "defaultDays": [2, 4, 6, 7],
                        "description": "Six weeks of threshold work with a test at each end."})").toMap();
        demo.planWeeks = json(R"([{"week": 1, "totalText": "4 rides · 4 h 10 min · TSS 260"},
                             {"week": 2, "totalText": "4 rides · 4 h 40 min · TSS 290"}])").toList();
    }
    if (state.contains(QLatin1String("error")))
        demo.actionError = QStringLiteral("That session can't be changed any more.");
    return demo;
}
