import QtQuick
import QtTest
import velomira
import velomira.testing

// The save window's look in each outcome: it never keeps saying "Saving
// Activity" once the saver is done, and a failure looks failed while its
// warning box is up. The window has no buttons: it closes by itself.
Item {
    id: top
    width: 440
    height: 130

    Component {
        id: backendComponent
        TestSaveRide {}
    }

    function buttonsIn(item, found) {
        if (item.hasOwnProperty("clicked") && item.hasOwnProperty("pressed") && item.visible)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            buttonsIn(item.children[i], found)
        return found
    }

    Component { id: dialogComponent; SaveRideDialog {} }

    TestCase {
        name: "SaveRideDialogView"
        when: windowShown

        function test_outcome_data() {
            return [
                { tag: "saving", outcome: "saving", message: "FIT file saved", progress: 62,
                  heading: "Saving Activity", failed: false },
                { tag: "saved", outcome: "saved", message: "Ride has been saved successfully", progress: 100,
                  heading: "Activity Saved", failed: false },
                { tag: "ride file failed", outcome: "saveFailed", message: "Error saving activity", progress: 75,
                  heading: "Activity Not Saved", failed: true },
                { tag: "upload failed", outcome: "uploadFailed", message: "Error uploading activity", progress: 100,
                  heading: "Upload Failed", failed: true },
                { tag: "nothing to upload", outcome: "uploadFailed", message: "Nothing to upload", progress: 100,
                  heading: "Upload Failed", failed: true },
            ]
        }
        function test_outcome(data) {
            const backend = createTemporaryObject(backendComponent, top,
                                                  { shownMessage: data.message, shownProgress: data.progress,
                                                    shownOutcome: data.outcome })
            const view = createTemporaryObject(dialogComponent, top, { srd: backend })
            verify(view)
            compare(backend.starts, 1)
            const heading = findChild(view, "saveHeading")
            const message = findChild(view, "saveMessage")
            const fill = findChild(view, "saveProgressFill")
            compare(heading.text, data.heading)
            compare(message.text, data.message)
            compare(buttonsIn(view, []).length, 0)
            verify(message.mapToItem(view, 0, message.height).y <= view.height)
            if (data.failed) {
                // Failed, not in progress: the failure colour and a full bar.
                compare(message.color, ThemeColors.error)
                compare(heading.color, ThemeColors.error)
                compare(fill.color, ThemeColors.error)
                compare(fill.width, findChild(view, "saveProgress").width)
            } else {
                verify(message.color !== ThemeColors.error)
                compare(fill.width, findChild(view, "saveProgress").width * data.progress / 100)
            }
            view.destroy()
        }
    }
}
