import QtQuick
import velomira

// The Challenges page over a stand-in back-end: the list, or one challenge open.
Item {
    id: scene
    property bool open: false
    property bool empty: false
    // Before the first answer: the request still running, or failed.
    property bool loading: false
    property bool failed: false
    // The computer has no network.
    property bool offline: false
    // Nobody signed in: nothing asked for.
    property bool signedOut: false
    // The open challenge could not be loaded.
    property bool detailFailed: false
    property int tab: 0
    // The Fastest board with a rider past the whole challenge and one the service gave no figure for.
    property bool beyondAndUnknown: false
    property bool past: false
    width: 1280
    height: 1300

    QtObject {
        id: fake
        property bool loading: scene.loading
        property bool loaded: !scene.loading && !scene.failed && !scene.signedOut
        property bool failed: scene.failed
        property bool signedIn: !scene.signedOut
        function requestSignIn() {}
        readonly property bool none: scene.empty || !loaded
        property var live: none ? [] : [
            { challengeID: 31, name: "Alpine Week", description: "Five climbs in seven days, each one higher than the last.", status: "live", dateRangeText: "10 Dec \u2013 23 Dec 2026", progress: 0.4, elapsed: 0.5, totalRides: 5, doneRides: 2, daysLeft: 7, imageUrl: "qrc:/res/velomira-logo.png" },
            { challengeID: 33, name: "Winter <Base> & Miles: the long and patient road to spring, one ride after another", description: "Ride 500 km before spring. Every kilometre counts, indoors or out, alone or with friends, whatever the weather does outside the window.", status: "live", dateRangeText: "1 Dec 2026 \u2013 28 Feb 2027", progress: 0, elapsed: 0.173, totalRides: 0, doneRides: -1, daysLeft: 1 },
            { challengeID: 34, name: "Sprint Week", description: "", status: "live", dateRangeText: "14 Dec \u2013 20 Dec 2026", progress: 0, elapsed: 0.43, totalRides: 42, doneRides: 0, daysLeft: 0 },
            { challengeID: 35, name: "Everest Month", description: "Climb 8,849 m in December.", status: "live", dateRangeText: "1 Dec \u2013 31 Dec 2026", progress: 1, elapsed: 0.52, totalRides: 4, doneRides: 4, daysLeft: 14, hasBadge: true, imageUrl: "qrc:/res/velomira-logo.png" },
            { challengeID: 36, name: "Gravel Days", description: "Four dusty roads.", status: "live", dateRangeText: "5 Dec \u2013 26 Dec 2026", progress: 0.25, elapsed: 0.6, totalRides: 4, doneRides: 1, daysLeft: -1 }]
        property var upcoming: none ? [] : [
            { challengeID: 32, name: "New Year Hundred", description: "100 km in the first week of the year.", status: "upcoming", dateRangeText: "1 Jan \u2013 7 Jan 2027", startText: "1 Jan 2027", elapsed: 0, totalRides: 3, doneRides: 0, daysLeft: 15, imageUrl: "qrc:/res/velomira-logo.png" }]
        property var past: none ? [] : [
            { challengeID: 30, name: "Autumn Coast", description: "Three rides by the sea.", status: "past", dateRangeText: "1 Oct \u2013 31 Oct 2026", progress: 1, elapsed: 1, totalRides: 3, doneRides: 3, hasBadge: true, imageUrl: "qrc:/res/velomira-logo.png" },
            { challengeID: 29, name: "Harvest Hills", description: "Rolling roads between the fields.", status: "ended", dateRangeText: "1 Sep \u2013 30 Sep 2026", progress: 0.5, elapsed: 1, totalRides: 4, doneRides: 2 }]
        property bool detailOpen: scene.open
        property bool detailLoading: false
        property bool detailFailed: scene.detailFailed
        property var challenge: scene.detailFailed ? ({}) : scene.past
            ? ({ challengeID: 30, name: "Autumn Coast", description: "", status: "past", hasBadge: true,
                 dateRangeText: "1 Oct \u2013 31 Oct 2026", elapsed: 1, daysLeft: -1, totalRides: 3, doneRides: 3,
                 progress: 1, totalDistanceText: "73.50 km", totalElevationText: "3010 m", totalDifficulty: 2770,
                 totalDifficultyText: "2,770", imageUrl: "" })
            : ({ challengeID: 31, name: "Alpine Week", description: "Five climbs in seven days, each one higher than the last.",
                                   status: "live", dateRangeText: "10 Dec \u2013 23 Dec 2026", elapsed: 0.5, daysLeft: 7,
                                   totalRides: 3, doneRides: 1, progress: 0.33, totalDistanceText: "73.50 km",
                                   totalElevationText: "3010 m", totalDifficulty: 2770, totalDifficultyText: "2,770",
                                   websiteUrl: "https://velomira.example/challenges/31" })
        property var rides: {
            if (scene.detailFailed)
                return []
            const list = [
                { rideID: 101, sortOrder: 1, rideName: "Col du Lac", distanceText: "24.30 km", elevationText: "1120 m", difficultyText: "850 (Hard)", difficultyColor: "#f76707", completed: true, inCatalogue: true, imageUrl: "image://photos/ride-1.jpg", popularity: 310, ratingText: "4.62", rating: 4.62 },
                { rideID: 102, sortOrder: 2, rideName: "Valley Loop", distanceText: "31.00 km", elevationText: "410 m", difficultyText: "420 (Moderate)", difficultyColor: "#f6ad00", completed: false, inCatalogue: false, imageUrl: "image://photos/ride-2.jpg", popularity: 120, ratingText: "4.10", rating: 4.1 },
                { rideID: 103, sortOrder: 3, rideName: "High Pass", distanceText: "18.20 km", elevationText: "1480 m", difficultyText: "1500 (Extreme)", difficultyColor: "#7c3aed", completed: false, inCatalogue: true, imageUrl: "image://photos/ride-3.jpg", popularity: 95, ratingText: "", rating: 0 }]
            for (let i = 4; i <= 12; ++i)
                list.push({ rideID: 100 + i, sortOrder: i, rideName: "Stage " + i, distanceText: (10 + i) + ".00 km", elevationText: (100 * i) + " m", difficultyText: "", difficultyColor: "", completed: false, inCatalogue: true, imageUrl: "image://photos/ride-4.jpg", popularity: i, ratingText: "3.50", rating: 3.5 })
            return list
        }
        property var fastest: scene.detailFailed ? ({ riders: 0, entries: [] }) : ({ riders: 42, entries: [
            { rank: 1, name: "Ana", rides: 3, timeText: "2:32:05", distanceText: "73.50 km", percent: 100 },
            { rank: 2, name: "Ben <script>", rides: 3, timeText: "2:36:50", distanceText: "73.50 km", percent: 100 },
            { rank: 3, name: "Sam Rider", rides: 1, timeText: "1:02:05", distanceText: "24.30 km", percent: 33, isYou: true }]
            .concat(scene.beyondAndUnknown ? [
            { rank: 4, name: "Dora", rides: 4, timeText: "3:40:12", distanceText: "98.10 km", elevationText: "4060 m", percent: 135 },
            { rank: 5, name: "Eli", rides: 1, timeText: "0:48:30", distanceText: "18.20 km", elevationText: "1480 m" }] : []) })
        property var distance: scene.detailFailed ? ({ riders: 0, entries: [] }) : ({ riders: 42, entries: [
            { rank: 1, name: "Cleo", rides: 5, timeText: "4:10:00", distanceText: "140.00 km", percent: 100 }],
            you: { rank: 17, name: "Sam Rider", rides: 1, timeText: "1:02:05", distanceText: "24.30 km", percent: 33, isYou: true } })
        function setActive(a) {}
        function refresh() {}
        function openChallenge(id) {}
        function closeChallenge() {}
        function retryChallenge() {}
        function openRide(id) { return true }
        function openUrl(u) {}
    }

    ChallengesPage {
        id: page
        anchors.fill: parent
        backend: fake
        active: true
        offline: scene.offline
    }
    Component.onCompleted: {
        var view = page.children[page.children.length - 1]
        if (view && view.boardTab !== undefined)
            view.boardTab = scene.tab
    }
}
