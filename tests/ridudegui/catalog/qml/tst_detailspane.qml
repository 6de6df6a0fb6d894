import QtQuick
import QtQuick.Controls
import QtTest
import velomira

// The ride details pane's buttons that cannot act: they look as every shared
// disabled button does, and the pane says why on screen, not only on hover.
Item {
    id: top
    width: 700
    height: 900

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    Rectangle { anchors.fill: parent; color: pal.window }

    ListModel {
        id: courses
        ListElement { name: "Full ride"; isResumable: false }
    }
    Component { id: stubComponent; DetailsStub { coursesModel: courses } }
    Component { id: paneComponent; VideoDetails { anchors.fill: parent } }
    Component { id: sharedDisabled; SettingsButton { text: "Save"; enabled: false } }

    function findByText(item, text) {
        if (item.text === text)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByText(item.children[i], text)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "DetailsPane"
        when: windowShown

        function makePane(props) {
            const b = createTemporaryObject(stubComponent, top, props || {})
            const pane = createTemporaryObject(paneComponent, top, { b: b })
            waitForRendering(pane)
            return pane
        }

        // Disabled, Download and Remove course wear the shared disabled
        // button's ink, not a live label's.
        function test_disabledButtonsLookLikeTheSharedOne_data() {
            return [
                { tag: "Download", text: "↓  Download", props: { downloadButtonEnabled: false } },
                { tag: "Remove course", text: "Remove course", props: { removeCourseEnabled: false } },
            ]
        }
        function test_disabledButtonsLookLikeTheSharedOne(data) {
            const reference = createTemporaryObject(sharedDisabled, top)
            const pane = makePane(data.props)
            const button = findByText(pane, data.text)
            verify(button, data.text)
            verify(!button.enabled)
            compare(String(button.contentItem.color), String(reference.contentItem.color))
            verify(!Qt.colorEqual(button.contentItem.color, pal.windowText), "a disabled label in the live ink")
            verify(!Qt.colorEqual(button.contentItem.color, ThemeColors.faintText), "a disabled label in readable ink")
        }

        // The reason stands beside the button that cannot act; with the
        // button live, the pane says what it does instead.
        function test_reasonIsOnScreen_data() {
            return [
                { tag: "another download runs", props: { downloadButtonEnabled: false,
                                                          downloadButtonTooltip: "Another video file is being downloaded" },
                  label: "downloadState", text: "Another video file is being downloaded" },
                { tag: "Download can act", props: {}, label: "downloadState", text: "Download to ride without streaming" },
                { tag: "a shared download", props: { downloadButtonVisible: false, deleteDownloadVisible: true,
                                                     deleteDownloadEnabled: false,
                                                     downloadStateText: "Downloaded, shared with you" },
                  label: "downloadState", text: "Downloaded, shared with you  ·  only its owner can delete it" },
                { tag: "a course of the ride's own", props: { removeCourseEnabled: false }, label: "removeCourseReason",
                  text: "Only a course you created can be removed." },
            ]
        }
        function test_reasonIsOnScreen(data) {
            const pane = makePane(data.props)
            const label = findChild(pane, data.label)
            verify(label)
            verify(label.visible)
            compare(label.text, data.text)
        }

        function test_noReasonForACourseThatCanGo() {
            const pane = makePane({ removeCourseEnabled: true })
            verify(!findChild(pane, "removeCourseReason").visible)
        }
    }
}
