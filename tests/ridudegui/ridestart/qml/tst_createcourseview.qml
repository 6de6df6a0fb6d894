import QtQuick
import QtTest
import velomira
import velomira.testing

// The create-course window's range: each slider handle stands under its line
// on the profile, the first handle writes the start and asks for the picture
// when let go, the second writes the end and asks for none.
Item {
    id: top
    width: 1040
    height: 520

    Component {
        id: backendComponent
        TestCourseRange {}
    }

    Component { id: dialogComponent; CreateNewCourseDialog {} }

    TestCase {
        name: "CreateCourseView"
        when: windowShown

        function makeView(backend) {
            const view = createTemporaryObject(dialogComponent, top, { cnc: backend })
            verify(view)
            waitForRendering(view)
            return view
        }

        function centreX(item, view) {
            return item.mapToItem(view, item.width / 2, 0).x
        }

        function test_handlesStandUnderTheLines_data() {
            return [
                { tag: "whole ride", start: 0, end: 10000 },
                { tag: "middle", start: 2500, end: 7500 },
                { tag: "one point", start: 6000, end: 6000 },
            ]
        }
        function test_handlesStandUnderTheLines(data) {
            const backend = createTemporaryObject(backendComponent, top,
                                                  { startDistanceMeters: data.start, endDistanceMeters: data.end })
            const view = makeView(backend)
            const range = findChild(view, "courseRange")
            fuzzyCompare(centreX(range.first.handle, view), centreX(findChild(view, "startLine"), view), 0.5)
            fuzzyCompare(centreX(range.second.handle, view), centreX(findChild(view, "endLine"), view), 0.5)
        }

        function test_dragging() {
            const backend = createTemporaryObject(backendComponent, top)
            const view = makeView(backend)
            const range = findChild(view, "courseRange")
            const line = findChild(view, "startLine")
            const first = range.first.handle
            const y = first.y + first.height / 2
            // A quarter of the way along the lines' range.
            const target = line.mapToItem(range, 1, 0).x + (findChild(view, "endLine").x - line.x) / 4
            mousePress(range, first.x + first.width / 2, y)
            mouseMove(range, target, y)
            compare(backend.refreshes, 0)
            mouseRelease(range, target, y)
            fuzzyCompare(backend.startDistanceMeters, 2500, 60)
            compare(backend.refreshes, 1)

            const second = range.second.handle
            mousePress(range, second.x + second.width / 2, y)
            mouseMove(range, target + 200, y)
            mouseRelease(range, target + 200, y)
            verify(backend.endDistanceMeters < 10000)
            verify(backend.endDistanceMeters > backend.startDistanceMeters)
            compare(backend.refreshes, 1)
        }
    }
}
