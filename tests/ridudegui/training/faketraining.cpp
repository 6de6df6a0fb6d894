// The Training page's stand-in back-end and its demo data: a rider part-way
// through a plan, the plans catalogue, and an open plan in its states.
#include "faketraining.h"

#include <QJsonDocument>
#include <QLocale>

namespace {

// The catalogue's day: a Wednesday.
const QDate kToday(2026, 12, 16);

// The Training page's data for a state (see FakeTraining::fillTraining).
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

// Warm-up, three efforts over threshold with rests, cool-down: a graph of two points per interval.
QVariantMap graph(int effortWatts)
{
    const QList<QPair<int, int>> steps{{600, 140}, {300, effortWatts}, {180, 130}, {300, effortWatts},
                                       {180, 130}, {300, effortWatts}, {600, 120}};
    QVariantList samples;
    qint64 t = 0;
    for (const auto& [seconds, watts] : steps) {
        samples << QVariantMap{{"t", t}, {"p", watts}} << QVariantMap{{"t", t + seconds}, {"p", watts}};
        t += seconds;
    }
    return {{"samples", samples}, {"maxPower", effortWatts}, {"graphSeconds", int(t)}};
}

QVariantMap session(int id, int dayOffset, const QString& name, const QString& status, int role = 0, int pct = -1)
{
    static const QStringList roles{"", "Key", "", "Recovery", "Test"};
    const QDate date = kToday.addDays(dayOffset);
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    QVariantMap s = graph(role == 3 ? 170 : 290);
    const bool outdoors = status == "completed" && pct < 0;
    s.insert({{"userSessionID", id}, {"name", name}, {"key", QStringLiteral("w:%1").arg(id)},
              {"status", status}, {"completionPct", pct}, {"role", role}, {"roleText", roles.value(role)},
              {"dateIso", date.toString(Qt::ISODate)}, {"dateText", locale.toString(date, "ddd d MMM")},
              {"dowText", locale.toString(date, "ddd")}, {"shortDate", locale.toString(date, "d MMM")},
              {"dayText", locale.toString(date, "dddd d MMMM")}, {"isToday", dayOffset == 0},
              {"durationSec", 2460}, {"durationText", "41 min"}, {"tss", role == 3 ? 28.4 : 57.6},
              {"ifText", role == 3 ? "0.62" : "0.91"}, {"typeName", "Threshold"},
              {"summary", "3 x 5 min just over threshold"},
              {"description", "Three hard efforts with short rests.\n\nKeep your cadence **high** on the last one."},
              {"statusText", status == "completed" ? (outdoors ? "Done outdoors" : "Done")
                             : status == "missed"  ? "Missed"
                             : status == "skipped" ? "Skipped"
                                                   : "Planned"},
              {"canUnskip", status == "skipped" && dayOffset >= 0}, {"canOutdoors", status != "completed"}});
    return s;
}

QVariantMap week(int number, const QVariantList& sessions)
{
    return {{"week", number}, {"sessions", sessions}};
}

TrainingDemo trainingDemo(const QString& state)
{
    TrainingDemo demo;
    const auto json = [](const char* text) { return QJsonDocument::fromJson(text).toVariant(); };
    demo.categories = json(R"([
        {"id": 3, "name": "Threshold", "color": "#f76707",
         "blurb": "Raise your threshold power with sweet spot and threshold work.",
         "plans": [{"planID": 7, "slug": "ftp-boost", "name": "FTP Boost", "summary": "Six weeks to lift your threshold.",
                    "levelName": "Intermediate", "weeks": 6, "ridesPerWeek": 4, "hoursText": "5.0 h / week",
                    "weeklyTss": [240, 280, 310, 180, 330, 200]},
                   {"planID": 8, "slug": "sweet-spot", "name": "Sweet Spot Base <fast>", "summary": "Long sweet spot blocks for riders who already train.",
                    "levelName": "Advanced", "weeks": 12, "ridesPerWeek": 5, "hoursText": "6.5 h / week",
                    "weeklyTss": [300, 320, 340, 200, 340, 360, 380, 220, 380, 400, 420, 250]},
                   {"planID": 9, "slug": "ramp-up", "name": "Ramp Up", "summary": "",
                    "levelName": "", "weeks": 4, "ridesPerWeek": 1, "hoursText": ""}]},
        {"id": 1, "name": "Getting started", "color": "#2fb344",
         "blurb": "Short, friendly plans to build the habit and learn how each effort feels.",
         "plans": [{"planID": 3, "slug": "base-builder", "name": "Base Builder", "summary": "Get going, gently.",
                    "levelName": "Beginner", "weeks": 8, "ridesPerWeek": 3, "hoursText": "2.0 h / week",
                    "weeklyTss": [120, 130, 140, 90, 150, 160, 170, 100]}]}])").toList();
    demo.workouts = {session(1, 0, "Tempo", "planned"), session(2, 0, "Spin-ups", "planned", 3)};
    for (QVariant& row : demo.workouts) {
        QVariantMap map = row.toMap();
        map.insert({{"source", "velomira"}, {"tssText", "TSS 58"}});
        row = map;
    }
    if (state.contains(QLatin1String("plans")))
        return demo;
    demo.myPlan = json(R"({"planID": 3, "slug": "base-builder", "name": "Base Builder", "categoryName": "Getting started",
                      "levelName": "Beginner", "color": "#2fb344", "currentWeek": 3, "weeks": 8, "done": 6,
                      "total": 24, "missed": 1, "skipped": 1, "progress": 0.25, "startText": "30 Nov",
                      "endText": "24 Jan 2027", "trainingDays": [1, 3, 5, 6], "missedPolicy": "skip",
                      "minDays": 3})").toMap();
    demo.schedule = {
        week(1, {session(401, -16, "Ramp test", "completed", 4, 100), session(402, -14, "Tempo", "completed", 1, 100),
                 session(403, -12, "Endurance", "completed", 0, 100)}),
        week(2, {session(404, -9, "Over-unders", "completed", 1, 96), session(405, -7, "Spin-ups", "missed", 3),
                 session(406, -5, "Endurance", "completed")}),
        week(3, {session(501, -2, "Tempo", "completed", 1, 100), session(502, -1, "Spin-ups", "skipped", 3),
                 session(503, 0, "Over-unders with a very long name that needs eliding in the table", "planned", 1),
                 session(504, 3, "Endurance", "planned")}),
        week(4, {session(601, 5, "Sweet spot", "planned", 1, 40), session(602, 7, "Spin-ups", "planned", 3),
                 session(603, 9, "Threshold test", "planned", 4)})};
    demo.nextSession = demo.schedule.at(2).toMap().value("sessions").toList().at(2).toMap();
    if (state.contains(QLatin1String("finished")))
        demo.myPlan.insert("completed", true);
    if (state.contains(QLatin1String("open"))) {
        demo.plan = json(R"({"planID": 7, "slug": "ftp-boost", "name": "FTP Boost", "defaultDays": [2, 4, 6, 7],
                        "ridesPerWeek": 4, "categoryName": "Threshold", "levelName": "Intermediate", "color": "#f76707",
                        "weeks": 6, "hoursText": "5.0 h / week", "sessions": 22,
                        "websiteUrl": "https://velomira.test/training/ftp-boost",
                        "summary": "Six weeks to lift your threshold: two hard sessions a week, easy spins between them.",
                        "description": "Six weeks of **threshold** work with a test at each end.\n\nEvery fourth week is lighter so the work can sink in."})")
                        .toMap();
        const auto row = [](const QString& name, const QString& type, int role, const QString& notes, double tss,
                            int effortWatts) {
            static const QStringList roles{"", "Key", "", "Recovery", "Test"};
            QVariantMap r = graph(effortWatts);
            r.insert({{"name", name}, {"typeName", type}, {"role", role}, {"roleText", roles.value(role)},
                      {"notes", notes}, {"tss", tss}, {"durationText", "1 h 02 min"}});
            return QVariant(r);
        };
        const QList<int> load{260, 290, 310, 180, 330, 200};
        for (int w = 0; w < load.size(); ++w) {
            QVariantList sessions{
                row(w == 0 || w == 5 ? "Ramp test" : "Over-unders", w == 0 || w == 5 ? "Test" : "Threshold",
                    w == 0 || w == 5 ? 4 : 1, w == 0 ? "Ride until you cannot hold the step -- it sets your zones." : "",
                    w == 0 || w == 5 ? 47.6 : 71.2, 380),
                row("Endurance with a rather long name that has to be cut short in its row", "Endurance", 0, "", 48.0,
                    180),
                row("Spin-ups", "Recovery", 3, "Easy legs--nothing hard today.", 0.0, 150)};
            if (w != 3)
                sessions << row("Sweet spot 3×12", "Sweet Spot", 1, "", 68.0, 260);
            demo.planWeeks << QVariantMap{{"week", w + 1}, {"tss", load.at(w)},
                                          {"totalText", QStringLiteral("%1 rides · 4 h 10 min · TSS %2")
                                                            .arg(sessions.size()).arg(load.at(w))},
                                          {"sessions", sessions}};
        }
        const bool onThisPlan = state.contains(QLatin1String("on-this-plan"));
        const bool onAnotherPlan = state.contains(QLatin1String("on-another-plan"));
        if (onThisPlan)
            demo.myPlan = QVariantMap{{"planID", 7}, {"name", "FTP Boost"}};
        else if (!onAnotherPlan)
            demo.myPlan.clear();
        demo.schedule.clear();
        demo.nextSession.clear();
        if (state.contains(QLatin1String("no-weeks"))) {
            demo.plan.insert({{"hoursText", ""},
                              {"sessions", 0},
                              {"summary", ""},
                              {"websiteUrl", ""},
                              {"description", ""},
                              {"weeks", 0},
                              {"ridesPerWeek", 0},
                              {"defaultDays", QVariantList{6}},
                              {"startable", false},
                              {"startBlockedText", "This plan has no sessions yet, so there is nothing to start."}});
            demo.planWeeks.clear();
        }
        if (state.contains(QLatin1String("loading")) || state.contains(QLatin1String("failed"))) {
            demo.plan.clear();
            demo.planWeeks.clear();
        }
    }
    if (state.contains(QLatin1String("start-error")))
        demo.actionError = QStringLiteral("Couldn't reach Velomira -- please try again.");
    else if (state.contains(QLatin1String("error")))
        demo.actionError = QStringLiteral("That session can't be changed any more.");
    return demo;
}

} // namespace

void FakeTraining::fillTraining(const QString& state)
{
    const TrainingDemo demo = trainingDemo(state);
    categories = demo.categories;
    myPlan = demo.myPlan;
    nextSession = demo.nextSession;
    schedule = demo.schedule;
    plan = demo.plan;
    planWeeks = demo.planWeeks;
    planLoading = state.contains(QLatin1String("open-loading"));
    planFailed = state.contains(QLatin1String("open-failed"));
    planOpen = !plan.isEmpty() || planLoading || planFailed;
    actionError = demo.actionError;
    workouts = demo.workouts;
    // The rider's training never came, or nobody is signed in: nothing of it to show.
    failed = state.contains(QLatin1String("load-failed"));
    signedIn = !state.contains(QLatin1String("signed-out"));
    if (failed || !signedIn) {
        myPlan.clear();
        nextSession.clear();
        schedule.clear();
    }
}

