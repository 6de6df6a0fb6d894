import QtQuick
import QtQuick.Controls
import QtTest
import velomira

// One news post over the Home page, as the rider reads it: its header, its
// body by format, the ride it announces and the ways back.
Item {
    id: top
    width: 1400
    height: 900

    component FakeHome: QtObject {
        property bool loaded: true
        property bool signedIn: true
        property bool articleOpen: true
        property bool articleLoading: false
        property bool articleFailed: false
        property var article: ({})
        property var calls: []
        function closeArticle() { calls = calls.concat(["close"]); articleOpen = false; article = {} }
        function openRide(id) { calls = calls.concat(["ride:" + id]); return true }
        function openUrl(url) { calls = calls.concat(["url:" + url]) }
        function retryArticle() {}
        function setActive(a) {}
        function refresh() {}
        property var challenges: []
        property var recentRides: []
        property var posts: []
        property var scheduledRides: []
        property var topRatedNotDone: []
        property var heroRide: ({})
        property var level: ({})
        property var explorer: ({})
        property int scheduledCount: 0
        property string riderName: "Anna"
    }

    Component { id: homeComponent; FakeHome {} }
    Component { id: pageComponent; HomePage {} }

    // Somewhere else in the window for the keyboard focus to be.
    TextField {
        id: elsewhere
        objectName: "elsewhere"
        z: 10
        width: 200
    }

    // Every key the view reads, as the back-end publishes a post.
    function post(fields) {
        const p = { type: "news", label: "New ride", labelColor: "#2fb344", title: "Dolomites at dawn",
                    dateText: "3 Mar 2026", imageUrl: "", summary: "", body: "", bodyHtml: "", isMarkdown: false,
                    rideID: 0, rideName: "", url: "" }
        for (const k in fields)
            p[k] = fields[k]
        return p
    }

    TestCase {
        name: "ArticleView"
        when: windowShown

        function init() { failOnWarning(/Binding loop/) }

        function open(fields) {
            const home = createTemporaryObject(homeComponent, top, { article: post(fields) })
            const page = createTemporaryObject(pageComponent, top, { home: home, width: top.width, height: top.height })
            verify(page)
            waitForItemPolished(page)
            return page
        }
        function item(page, name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function test_post_data() {
            return [
                { tag: "Markdown, named ride", markdown: true, rideID: 4, rideName: "Passo Giau",
                  ride: "Ride Passo Giau", lead: true },
                { tag: "Markdown, ride without a name", markdown: true, rideID: 4, rideName: "",
                  ride: "Ride it", lead: true },
                { tag: "HTML keeps its lead in its body", markdown: false, rideID: 4, rideName: "Passo Giau",
                  ride: "Ride Passo Giau", lead: false },
                { tag: "no ride", markdown: false, rideID: 0, rideName: "Passo Giau", ride: "", lead: false },
            ]
        }
        function test_post(data) {
            const page = open({ isMarkdown: data.markdown, summary: "Five passes in a morning.",
                                body: "<p>Climb</p>", bodyHtml: "<p>Climb</p>",
                                rideID: data.rideID, rideName: data.rideName })
            const ride = item(page, "articleRide")
            compare(ride.visible, data.ride !== "")
            if (data.ride !== "") {
                compare(ride.text, data.ride)
                mouseClick(ride)
                compare(page.home.calls, ["ride:" + data.rideID])
            }
            compare(item(page, "articleLead").visible, data.lead)
            verify(item(page, "articleBody").visible)
            compare(item(page, "articleTitle").text, "Dolomites at dawn")
            compare(item(page, "articleLabel").text, "NEW RIDE")
        }

        // The header names the post and carries the globe; the action row goes back too.
        function test_headerAndActionRow_data() {
            return [
                { tag: "with a page", url: "https://velomira.example/news/7", globe: true },
                { tag: "without", url: "", globe: false },
            ]
        }
        function test_headerAndActionRow(data) {
            const page = open({ url: data.url })
            compare(item(page, "articleHeaderTitle").text, "Dolomites at dawn")
            compare(item(page, "articleHeaderBack").text, "\u25c0  Back to Home")
            const globe = item(page, "articleWebsite")
            compare(globe.visible, data.globe)
            if (data.globe) {
                mouseClick(globe)
                compare(page.home.calls, ["url:" + data.url])
            }
            // Nothing of an empty post but the title, the label row and the way back.
            compare(item(page, "articlePicture").visible, false)
            compare(item(page, "articleBody").visible, false)
            const back = item(page, "articleBack")
            compare(back.text, "\u25c0  Back to Home")
            mouseClick(back)
            compare(page.home.calls[page.home.calls.length - 1], "close")
            verify(!item(page, "articleActions").visible)
        }

        function test_headerWhileLoading() {
            const home = createTemporaryObject(homeComponent, top, { articleLoading: true })
            const page = createTemporaryObject(pageComponent, top, { home: home, width: top.width, height: top.height })
            compare(item(page, "articleHeaderTitle").text, "")
            verify(item(page, "articleHeaderBack").visible)
            verify(!item(page, "articleWebsite").visible)
            verify(!item(page, "articleActions").visible)
        }

        // Escape closes the post wherever the focus is, and only while it is on screen.
        function test_escape_data() {
            return [
                { tag: "focus in another field", focus: "elsewhere", shown: true, closes: 1 },
                { tag: "focus on the page", focus: "page", shown: true, closes: 1 },
                { tag: "Home not on screen", focus: "elsewhere", shown: false, closes: 0 },
            ]
        }
        function test_escape(data) {
            const page = open({})
            page.visible = data.shown
            if (data.focus === "elsewhere")
                elsewhere.forceActiveFocus()
            else
                page.forceActiveFocus()
            verify(data.focus !== "elsewhere" || elsewhere.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(page.home.calls.filter(c => c === "close").length, data.closes)
            compare(page.home.articleOpen, data.closes === 0)
        }
    }
}
