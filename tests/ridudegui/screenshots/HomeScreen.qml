import QtQuick
import velomira

// The Home page over a stand-in back-end holding a demo rider's feed.
Item {
    id: scene
    property bool empty: false
    property bool failed: false
    property bool article: false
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
        property var level: scene.empty ? ({}) : ({ index: 7, color: "#2fb344", textColor: "#ffffff", stars: 3, starsPerLevel: 5, rings: 118, starPct: 40, toNextLevel: 22 })
        property var explorer: scene.empty ? ({}) : ({ available: 240, completed: 37, pct: 15 })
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

    HomePage {
        anchors.fill: parent
        backend: fake
        active: true
    }
}
