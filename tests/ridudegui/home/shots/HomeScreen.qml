import QtQuick
import velomira

// The Home page over stand-in back-ends holding a demo rider's feed, in one of
// its states: "content", "loading" (nothing yet, the feed on its way),
// "empty" (a new rider: no rides, no news), "failed" (the feed never loaded,
// the catalogue did) and "offline" (no feed, no catalogue, no one online).
Item {
    id: scene
    property string mode: "content"
    property bool article: false
    // The open post could not be loaded.
    property bool articleFailed: false
    property string levelCase: "climbing"
    property string plan: "none"
    property bool uploadsFailed: false
    property bool badge: false
    width: 1280
    height: 1500

    readonly property bool feed: mode === "content"
    readonly property bool catalogue: mode === "content" || mode === "failed" || mode === "empty"

    QtObject {
        id: fake
        objectName: "fakeHome"
        property string riderName: scene.mode === "signed-out" ? "" : "Sam <b>Rider</b>"
        property bool loading: scene.mode === "loading"
        property bool loaded: scene.mode === "content" || scene.mode === "empty"
        property bool failed: scene.mode === "failed" || scene.mode === "offline"
        property bool signedIn: scene.mode !== "signed-out"
        function requestSignIn() {}
        property bool articleOpen: scene.article
        property bool articleLoading: false
        property bool articleFailed: scene.articleFailed
        function retryArticle() {}
        property var article: scene.articleFailed ? ({}) : ({ label: "App release", labelColor: "#ae3ec9", dateText: "1 Dec 2026",
                                  title: "Velomira 4.2 is here", summary: "Smoother videos and a new home screen",
                                  imageUrl: "image://photos/news-4-2.jpg", rideID: 103, rideName: "Passo dello Stelvio from Bormio",
                                  url: "https://velomira.example/news/4-2", isMarkdown: true, body: "**Three** new rides",
                                  bodyHtml: "<p><b>Three</b> new rides and a calmer home screen.</p><ul><li>Smoother video</li><li>Challenges with leaderboards</li></ul><p>Read the <a href=\"https://velomira.example/notes\">release notes</a>.</p>" })
        property var heroRide: !scene.catalogue ? ({}) : ({ rideID: 103, rideName: "Passo dello Stelvio from Bormio", reason: "new", releaseText: "12 Dec",
                                   country: "Italy", flagCountry: "IT", distanceText: "21.5 km", elevationText: "1,533 m",
                                   etaText: "~1:52", ratingText: "4.86",
                                   difficultyText: "Extreme 1500", difficultyColor: "#7c3aed", imageUrl: "image://photos/stelvio.jpg" })
        property int scheduledCount: scene.catalogue ? 7 : 0
        property var scheduledRides: !scene.catalogue ? [] : [
            { rideID: 103, rideName: "Passo dello Stelvio from Bormio" },
            { rideID: 101, rideName: "Col du Lac", country: "France", flagCountry: "FR", distanceText: "24.3 km", elevationText: "1,120 m", etaText: "~1:05", ratingText: "4.60", difficultyText: "Hard 850", difficultyColor: "#f76707", imageUrl: "image://photos/ride-1.jpg" },
            { rideID: 104, rideName: "A very long ride name that surely does not fit on one tile", country: "Costa Rica", flagCountry: "CR", distanceText: "42.5 km", elevationText: "610 m", etaText: "~2:00", ratingText: "", difficultyText: "Moderate 500", difficultyColor: "#f6ad00", imageUrl: "image://photos/ride-2.jpg" },
            { rideID: 108, rideName: "Harbour Sprint", country: "", distanceText: "8.2 km", elevationText: "40 m", etaText: "~18 min", ratingText: "4.10", difficultyText: "Easy 120", difficultyColor: "#2fb344", imageUrl: "image://photos/ride-3.jpg" },
            { rideID: 109, rideName: "Glacier Road", country: "Iceland", flagCountry: "IS", distanceText: "33.0 km", elevationText: "880 m", etaText: "", ratingText: "4.40", difficultyText: "", difficultyColor: "", imageUrl: "" }]
        property var topRatedNotDone: !scene.catalogue ? [] : [
            { rideID: 105, rideName: "Coast Road", country: "Portugal", flagCountry: "PT", distanceText: "31.0 km", elevationText: "410 m", etaText: "~58 min", ratingText: "4.90", difficultyText: "Easy 300", difficultyColor: "#2fb344", imageUrl: "image://photos/ride-5.jpg" },
            { rideID: 106, rideName: "Forest Climb", country: "Austria", flagCountry: "AT", distanceText: "12.1 km", elevationText: "700 m", etaText: "~47 min", ratingText: "4.80", difficultyText: "Very Hard 1200", difficultyColor: "#e63f3f", imageUrl: "image://photos/ride-6.jpg" },
            { rideID: 107, rideName: "Lakeside", country: "Italy", flagCountry: "IT", distanceText: "20.0 km", elevationText: "90 m", etaText: "~40 min", ratingText: "4.70", difficultyText: "", difficultyColor: "", imageUrl: "image://photos/ride-7.jpg" }]
        property var level: !scene.feed ? ({}) : scene.levelCase === "top"
            ? ({ index: 9, color: "#e03131", textColor: "#ffffff", iconGlyph: "\uf6d7", stars: 0, starsPerLevel: 5, rings: 341220,
                 nextIndex: null, thisWeek: 412, weekDeltaPct: -12.5, etaWeeks: 3 })
            : ({ index: 3, color: "#f59f00", textColor: "#ffffff", iconGlyph: "\ueb65", stars: 3, starsPerLevel: 5, rings: 2640,
                 nextIndex: 4, nextColor: "#1c7ed6", starPct: 40, toNextStar: 312, toNextLevel: 4860,
                 thisWeek: 1240, weekDeltaPct: 18, etaWeeks: 10.5 })
        property var explorer: !scene.feed ? ({}) : scene.levelCase === "top" ? ({ available: 240, completed: 240, pct: 100 })
                                                                           : ({ available: 2400, completed: 1234, pct: 51.4 })
        property var challenges: !scene.feed ? [] : [
            { challengeID: 31, name: "Alpine Week", imageUrl: "", daysLeft: 1, totalRides: 5, doneRides: 2, hasBadge: false },
            { challengeID: 33, name: "Winter <Base> & Miles", imageUrl: "image://photos/ride-9.jpg", daysLeft: 12, totalRides: 10, doneRides: 10, hasBadge: true },
            { challengeID: 34, name: "Coastal Classics", imageUrl: "image://photos/ride-10.jpg", daysLeft: 0, totalRides: 0, doneRides: 0, hasBadge: false }]
        property var recentRides: !scene.feed ? [] : [
            { rideID: 101, rideName: "Col du Lac", dateText: "14 Dec 2026", durationText: "1:05:12", distanceText: "24.3 km", elevationText: "1,120 m", avgPwr: 215,
              ringsText: "34 Rings", ringsColor: "#f5c542", ringsTextColor: "#1d273b", ringsTierText: "Big ride", activityUrl: "https://velomira.example/activity/9", imageUrl: "image://photos/ride-11.jpg" },
            { rideID: 102, rideName: "Valley Loop", dateText: "11 Dec 2026", durationText: "45:03", distanceText: "31.0 km", elevationText: "410 m", avgPwr: 0,
              difficultyText: "Moderate 420", difficultyColor: "#f6ad00", activityUrl: "", imageUrl: "" },
            { rideID: 110, rideName: "Old Town Circuit", dateText: "2 Dec 2026", durationText: "32:40", distanceText: "14.8 km", elevationText: "95 m", avgPwr: 180, imageUrl: "image://photos/ride-13.jpg" }]
        property var posts: !scene.feed ? [] : [
            { label: "New ride", labelColor: "#2fb344", dateText: "12 Dec 2026", title: "Passo dello Stelvio from Bormio", subtitle: "Italy  \u00b7  21.5 km  \u00b7  1,533 m", rideID: 103, slug: "stelvio", isRide: true, difficultyText: "Extreme 1500", difficultyColor: "#7c3aed", flagCountry: "IT", imageUrl: "image://photos/ride-14.jpg" },
            { label: "App release", labelColor: "#ae3ec9", dateText: "1 Dec 2026", title: "Velomira 4.2", subtitle: "Smoother videos, a calmer home screen and challenges with their own leaderboards for every ride you do this winter", slug: "release", imageUrl: "image://photos/ride-15.jpg" },
            { label: "Event", labelColor: "#f76707", dateText: "28 Nov 2026", title: "Winter group ride", subtitle: "Join us", slug: "winter", imageUrl: "" },
            { label: "News", labelColor: "#206bc4", dateText: "20 Nov 2026", title: "New rides from Iceland", subtitle: "Six glacier roads filmed this summer", slug: "iceland", imageUrl: "image://photos/ride-17.jpg" }]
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

    // A stand-in of the shell's status: riders online, rides not uploaded yet.
    QtObject {
        id: fakeStatus
        property int ridersOnline: scene.mode === "offline" ? 0 : 1284
        property int ridersRiding: scene.mode === "offline" ? 0 : 312
        property bool retryUploadsVisible: scene.uploadsFailed
        property bool retryUploadsEnabled: true
        function retryFailedUploads() {}
    }

    HomePage {
        objectName: "homePage"
        anchors.fill: parent
        home: fake
        status: fakeStatus
        training: scene.plan === "none" ? null : fakeTraining
        active: true
        offline: scene.mode === "offline"
    }
}
