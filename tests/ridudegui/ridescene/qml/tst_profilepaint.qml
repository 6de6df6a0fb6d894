import QtQuick
import QtTest
import velomira

// The look of the profiles and dial cells, resolved from the theme and
// whether they float over the video, and the pin's placement on its point.
Item {
    id: top
    width: 400
    height: 300

    // Stands in for a HUD theme: only the properties the paints read.
    QtObject {
        id: plainTheme
        property color profileGroundColor: "#101820"
        property color profileBorderColor: "#203040"
        property int profileBorderWidth: 3
        property int profileInset: 4
        property color profileLabelColor: "#a0b0c0"
        property string profileLabelFontFamily: "Inter"
        property string profileLabelFontStyleName: "Regular"
        property real profileLabelFontScale: 1.2
        property color profileGridlineColor: "#405060"
        property color profileMinorGridlineColor: "#506070"
        property bool profileMarkerOutlineDark: false
        property color riderMarkerColor: "#ff8800"
        property color metricsTextColor: "#eeeeee"
        property color metricsOutlineColor: "#111111"
        property string metricsFontFamily: "DSEG7 Classic"
        property string metricsLabelFontFamily: "Inter"
        property bool metricsTextOutlined: false
        property int metricsLabelInset: 9
        property real metricsValueColumnRatio: 0.6
        property real metricsFontScale: 1.1
    }

    ProfilePaint { id: profilePaint }
    DialPaint { id: dialPaint }
    GeoMarker { id: marker }

    TestCase {
        name: "ProfilePaint"

        function init() {
            profilePaint.hudTheme = null
            profilePaint.overVideo = true
            dialPaint.hudTheme = null
            dialPaint.overVideo = false
        }

        function test_docked_without_theme_uses_the_fallbacks() {
            profilePaint.overVideo = false
            compare(profilePaint.groundColor, Qt.color("skyblue"))
            compare(profilePaint.groundOpacity, 1)
            compare(profilePaint.borderColor, Qt.color("#353839"))
            compare(profilePaint.borderWidth, 2)
            compare(profilePaint.inset, 2)
            compare(profilePaint.labelColor, Qt.color("#353839"))
            compare(profilePaint.labelOutlined, false)
            compare(profilePaint.gridlineColor.a, 0)
            compare(profilePaint.minorGridlineColor, Qt.color("dimgray"))
            compare(profilePaint.markerOutlineDark, true)
            compare(profilePaint.riderMarkerColor, Qt.color("black"))
            compare(profilePaint.labelFontFamily, "Roboto")
            compare(profilePaint.labelFontStyleName, "Medium")
            compare(profilePaint.gridlineWidth, 2)
            compare(profilePaint.minorGridlineWidth, 1)
        }

        function test_over_the_video_every_theme_is_see_through_and_outlined_data() {
            return [{ tag: "no theme", theme: null, face: "Roboto", rider: "black" },
                    { tag: "theme", theme: plainTheme, face: "Inter", rider: "#ff8800" }]
        }
        function test_over_the_video_every_theme_is_see_through_and_outlined(data) {
            profilePaint.hudTheme = data.theme
            compare(profilePaint.groundColor.a, 0)
            compare(profilePaint.borderColor.a, 0)
            compare(profilePaint.groundOpacity, 0.65)
            compare(profilePaint.borderWidth, 8)
            compare(profilePaint.inset, 8)
            compare(profilePaint.labelColor, Qt.color("#F2F2F2"))
            compare(profilePaint.gridlineColor, Qt.color("#F2F2F2"))
            compare(profilePaint.labelOutlined, true)
            compare(profilePaint.markerOutlineDark, false)
            // The face and the rider's colour stay the theme's.
            compare(profilePaint.labelFontFamily, data.face)
            compare(profilePaint.riderMarkerColor, Qt.color(data.rider))
        }

        function test_docked_with_a_theme_takes_the_theme() {
            profilePaint.hudTheme = plainTheme
            profilePaint.overVideo = false
            compare(profilePaint.groundColor, plainTheme.profileGroundColor)
            compare(profilePaint.borderWidth, 3)
            compare(profilePaint.inset, 4)
            compare(profilePaint.labelFontScale, 1.2)
            compare(profilePaint.markerOutlineDark, false)
        }

        function test_dial_paint_without_theme_keeps_the_modern_look() {
            for (const over of [false, true]) {
                dialPaint.overVideo = over
                compare(dialPaint.fontColor, Qt.color("#f5f5f5"))
                compare(dialPaint.styleColor, Qt.color("#353839"))
                compare(dialPaint.fontFamilyDisplay, "Digital-7 Mono")
                compare(dialPaint.fontFamilyLabel, "Digital-7 Mono")
                compare(dialPaint.textStyle, Text.Outline)
                compare(dialPaint.labelInset, 15)
                compare(dialPaint.valueColumnRatio, 0.5)
                compare(dialPaint.fontScale, 1)
            }
        }

        function test_dial_text_is_plain_only_docked_in_a_plain_theme() {
            dialPaint.hudTheme = plainTheme
            compare(dialPaint.fontFamilyDisplay, "DSEG7 Classic")
            compare(dialPaint.labelInset, 9)
            compare(dialPaint.textStyle, Text.Normal)
            dialPaint.overVideo = true
            compare(dialPaint.textStyle, Text.Outline)
            dialPaint.overVideo = false
            compare(dialPaint.textStyle, Text.Normal)
        }

        function test_the_pins_tip_lies_on_its_point() {
            marker.pinPointX = 50
            marker.pinPointY = 0
            marker.width = 100
            marker.height = 166
            compare(marker.x, 0)
            compare(marker.y, -166)
            marker.height = 30
            marker.width = 30 / 1.67
            marker.pinPointX = 200
            marker.pinPointY = 100
            fuzzyCompare(marker.x, 191.0, 0.05)
            fuzzyCompare(marker.x + marker.width, 209.0, 0.05)
            compare(marker.y, 70)
            compare(marker.y + marker.height, 100)
        }
    }
}
