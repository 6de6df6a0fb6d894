import QtQuick
import QtTest
import velomira

// The save window's look in each outcome: it never keeps saying "Saving
// Activity" once the saver is done, and a failure looks failed, says why,
// says whether the ride is on this computer, offers Retry when it may, and
// can be closed.
Item {
    id: top
    width: 440
    height: 130

    Component {
        id: backendComponent
        QtObject {
            property string message: ""
            property int progress: 0
            property string outcome: "saving"
            property string failureText: ""
            property bool keptLocally: false
            property bool canRetry: false
            property int starts: 0
            property int closes: 0
            property int retries: 0
            function start() { ++starts }
            function close() { ++closes }
            function retry() { ++retries }
        }
    }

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
                  heading: "Activity Not Saved", failed: true, reason: "The disk is full.", kept: false,
                  canRetry: true },
                { tag: "upload failed", outcome: "uploadFailed", message: "Error uploading activity", progress: 100,
                  heading: "Upload Failed", failed: true, reason: "Could not upload the activity to: Strava.",
                  kept: true, canRetry: true },
                { tag: "nothing to upload", outcome: "uploadFailed", message: "Nothing to upload", progress: 100,
                  heading: "Upload Failed", failed: true, reason: "This ride recorded no data.", kept: true,
                  canRetry: false },
            ]
        }
        function test_outcome(data) {
            const backend = createTemporaryObject(backendComponent, top,
                                                  { message: data.message, progress: data.progress,
                                                    outcome: data.outcome, failureText: data.reason || "",
                                                    keptLocally: !!data.kept, canRetry: !!data.canRetry })
            const view = testContexts.create("qrc:/qt/qml/velomira/ridudegui/SaveRideDialog.qml", top,
                                             { "srd": backend })
            verify(view)
            compare(backend.starts, 1)
            const heading = findChild(view, "saveHeading")
            const message = findChild(view, "saveMessage")
            const fill = findChild(view, "saveProgressFill")
            const close = findChild(view, "saveClose")
            const retry = findChild(view, "saveRetry")
            const reason = findChild(view, "saveFailureText")
            const kept = findChild(view, "saveKeptLocally")
            compare(heading.text, data.heading)
            compare(message.text, data.message)
            compare(close.visible, data.failed)
            compare(reason.visible, data.failed)
            compare(kept.visible, !!data.kept)
            compare(retry.visible, !!data.canRetry)
            if (data.failed) {
                verify(reason.text.indexOf(data.reason) >= 0)
                // The whole reason is in the window, which grows to hold it.
                verify(reason.mapToItem(view, 0, reason.height).y <= view.height)
                verify(close.mapToItem(view, 0, close.height).y <= view.height)
                if (data.canRetry) {
                    mouseClick(retry)
                    compare(backend.retries, 1)
                }
                // Failed, not in progress: the failure colour and a full bar.
                compare(message.color, ThemeColors.error)
                compare(heading.color, ThemeColors.error)
                compare(fill.color, ThemeColors.error)
                compare(fill.width, findChild(view, "saveProgress").width)
                mouseClick(close)
                compare(backend.closes, 1)
            } else {
                verify(message.color !== ThemeColors.error)
                compare(fill.width, findChild(view, "saveProgress").width * data.progress / 100)
            }
            view.destroy()
        }
    }
}
