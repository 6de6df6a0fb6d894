import QtQuick
import velomira

// The Home page over a stand-in back-end holding a demo rider's feed.
Item {
    id: scene
    property bool empty: false
    property bool failed: false
    property bool article: false
    property string levelCase: "climbing"
    property string plan: "none"
    property bool uploadsFailed: false
    width: 1280
    height: 1500

    QtObject {
        id: fake
        property string riderName: "Sam <b>Rider</b>"
        property bool loading: false
        property bool loaded: !scene.failed
        property bool failed: scene.failed
        property bool articleOpen: scene.article
        property bool articleLoading: false
        property bool articleFailed: false
        property var article: ({ label: "App release", labelColor: "#ae3ec9", dateText: "1 Dec 2026",
                                  title: "Velomira 4.2 is here", summary: "Smoother videos and a new home screen",
                                  imageUrl: "", rideID: 103, url: "https://velomira.example/news/4-2",
                                  bodyHtml: "<p><b>Three</b> new rides and a calmer home screen.</p><ul><li>Smoother video</li><li>Challenges with leaderboards</li></ul><p>Read the <a href=\"https://velomira.example/notes\">release notes</a>.</p>" })
        property var heroRide: scene.empty ? ({}) : ({ rideID: 103, rideName: "High Pass", reason: "new", releaseText: "12 Dec",
                                   subtitle: "Switzerland  \u00b7  18.20 km  \u00b7  1480 m", etaText: "~1:31",
                                   difficultyText: "Extreme 1500", difficultyColor: "#7c3aed", imageUrl: "" })
        property int scheduledCount: scene.empty ? 0 : 7
        property var scheduledRides: scene.empty ? [] : [
            { rideID: 101, rideName: "Col du Lac", subtitle: "France  \u00b7  24.30 km  \u00b7  1120 m", etaText: "~1:05", ratingText: "4.60", difficultyText: "Hard 850", difficultyColor: "#f76707" },
            { rideID: 104, rideName: "A very long ride name that surely does not fit on one tile", subtitle: "Costa Rica  \u00b7  42.50 km  \u00b7  610 m", etaText: "~2:00", ratingText: "", difficultyText: "Moderate 500", difficultyColor: "#f6ad00" }]
        property var topRatedNotDone: scene.empty ? [] : [
            { rideID: 105, rideName: "Coast Road", subtitle: "Portugal  \u00b7  31.00 km  \u00b7  410 m", etaText: "~58 min", ratingText: "4.90", difficultyText: "Easy 300", difficultyColor: "#2fb344" },
            { rideID: 106, rideName: "Forest Climb", subtitle: "Austria  \u00b7  12.10 km  \u00b7  700 m", etaText: "~47 min", ratingText: "4.80", difficultyText: "Very Hard 1200", difficultyColor: "#e63f3f" },
            { rideID: 107, rideName: "Lakeside", subtitle: "Italy  \u00b7  20.00 km  \u00b7  90 m", etaText: "~40 min", ratingText: "4.70", difficultyText: "", difficultyColor: "" }]
        property var level: scene.empty ? ({}) : scene.levelCase === "top"
            ? ({ index: 9, color: "#e03131", textColor: "#ffffff", iconGlyph: "\uf6d7", stars: 0, starsPerLevel: 5, rings: 341220,
                 nextIndex: null, thisWeek: 412, weekDeltaPct: -12.5, etaWeeks: 3 })
            : ({ index: 3, color: "#f59f00", textColor: "#ffffff", iconGlyph: "\ueb65", stars: 3, starsPerLevel: 5, rings: 2640,
                 nextIndex: 4, nextColor: "#1c7ed6", starPct: 40, toNextStar: 312, toNextLevel: 4860,
                 thisWeek: 1240, weekDeltaPct: 18, etaWeeks: 10.5 })
        property var explorer: scene.empty ? ({}) : scene.levelCase === "top" ? ({ available: 240, completed: 240, pct: 100 })
                                                                          : ({ available: 2400, completed: 1234, pct: 51.4 })
        property var challenges: scene.empty ? [] : [
            { challengeID: 31, name: "Alpine Week", imageUrl: "", daysLeft: 7, totalRides: 5, doneRides: 2 },
            { challengeID: 33, name: "Winter <Base> & Miles", imageUrl: "", daysLeft: -1, totalRides: 10, doneRides: 1 }]
        property var recentRides: scene.empty ? [] : [
            { rideID: 101, rideName: "Col du Lac", dateText: "14 Dec 2026", durationText: "1h 05m", distanceText: "24.30 km", elevationText: "1120 m", ringsText: "3 Rings", ringsColor: "#f59f00", ringsTierText: "Big ride" },
            { rideID: 102, rideName: "Valley Loop", dateText: "11 Dec 2026", durationText: "45m", distanceText: "31.00 km", elevationText: "410 m" }]
        property var posts: scene.empty ? [] : [
            { label: "New ride", labelColor: "#2fb344", dateText: "12 Dec 2026", title: "High Pass", subtitle: "Switzerland  \u00b7  18.20 km  \u00b7  1480 m climbing", slug: "high-pass", isRide: true },
            { label: "App release", labelColor: "#ae3ec9", dateText: "1 Dec 2026", title: "Velomira 4.2", subtitle: "Smoother videos and a new home screen", slug: "release" }]
        function setActive(a) {}
        function refresh() {}
        function openRide(id) { return true }
        function rideAgain(id) { return true }
        function openUrl(u) {}
        function openArticle(s) {}
        function closeArticle() {}
    }

    // A stand-in of the training back-end with a plan under way.
    QtObject {
        id: fakeTraining
        property int ftp: 240
        property var myPlan: ({ name: "Base Builder", currentWeek: 3, weeks: 8, done: 9, total: 32 })
        property var nextSession: scene.plan === "nothing-ahead" ? ({})
            : ({ isToday: scene.plan === "today", dayText: "Thu 18 Dec", name: "Sweet Spot 3x12",
                 roleText: "Key session", typeName: "Sweet spot", durationText: "1h 05m", tssText: "TSS 78",
                 key: "sweet-spot-3x12", userSessionID: 41, maxPower: 290, graphSeconds: 3900,
                 samples: [{ t: 0, p: 120 }, { t: 600, p: 150 }, { t: 601, p: 230 }, { t: 1320, p: 230 }, { t: 1321, p: 130 },
                           { t: 1620, p: 130 }, { t: 1621, p: 235 }, { t: 2340, p: 235 }, { t: 2341, p: 130 }, { t: 2640, p: 130 },
                           { t: 2641, p: 240 }, { t: 3360, p: 240 }, { t: 3361, p: 110 }, { t: 3900, p: 100 }] })
        function setHomeActive(a) {}
        function rideSession(id) { return true }
    }

    // A stand-in of the shell's status with rides the services have not taken yet.
    QtObject {
        id: fakeStatus
        property bool retryUploadsVisible: scene.uploadsFailed
        property bool retryUploadsEnabled: true
        function retryFailedUploads() {}
    }

    HomePage {
        anchors.fill: parent
        backend: fake
        status: fakeStatus
        training: scene.plan === "none" ? null : fakeTraining
        active: true
    }
}
