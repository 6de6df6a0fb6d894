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
        function setActive(on) {}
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

        // The strips' "Show all" buttons take their colour from the page,
        // not from the palette they are setting.
        function test_stripButtonsNoBindingLoop() {
            failOnWarning(/Binding loop/)
            const home = createTemporaryObject(homeComponent, top, { scheduledCount: 2 })
            const page = createTemporaryObject(pageComponent, top, { backend: home })
            const showAll = findChild(page, "allTopRatedButton")
            verify(showAll)
            compare(showAll.palette.buttonText, page.palette.highlight)
        }
    }
}
