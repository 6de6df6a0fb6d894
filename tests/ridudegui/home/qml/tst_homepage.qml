import QtQuick
import QtTest
import velomira

// After a failed load, Home's cards say the feed could not be loaded rather
// than that the rider has no challenge or no rides.
Item {
    id: top
    width: 1200
    height: 900

    component FakeHome: QtObject {
        property bool failed: false
        property bool loading: false
        property bool articleOpen: false
        property var challenges: []
        property var recentRides: []
        property var posts: []
        property var scheduledRides: []
        property var topRatedNotDone: []
        property int scheduledCount: 0
        property string riderName: "Anna"
        function refresh() {}
    }

    Component { id: homeComponent; FakeHome {} }
    Component { id: pageComponent; HomePage { anchors.fill: parent } }

    TestCase {
        name: "HomePage"
        when: windowShown

        function test_emptyCardsSayWhy_data() {
            return [
                { tag: "loaded", failed: false, challenges: "You are in no challenge right now.",
                  rides: "No rides yet. Your rides will show here." },
                { tag: "failed", failed: true, challenges: "Your challenges could not be loaded.",
                  rides: "Your rides could not be loaded." },
            ]
        }
        function test_emptyCardsSayWhy(data) {
            const home = createTemporaryObject(homeComponent, top, { failed: data.failed })
            const page = createTemporaryObject(pageComponent, top, { backend: home })
            compare(findChild(page, "noChallengesText").text, data.challenges)
            compare(findChild(page, "noRecentRidesText").text, data.rides)
        }
    }
}
