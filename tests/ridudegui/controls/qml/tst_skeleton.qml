import QtQuick
import QtTest
import velomira

TestCase {
    name: "Module"
    when: windowShown

    function test_singletonsAndConstants() {
        compare(ThemeColors.links('<a href="u">', "#ff0000"), '<a style="color:#ff0000" href="u">')
        verify(VelomiraWebsite.url.startsWith("https://"))
        // The palette roles SystemPalette lacks: screens bind them from here.
        for (const role of ["link", "linkVisited", "brightText"])
            verify(ThemeColors[role] !== undefined && ThemeColors[role].a > 0, role)
        const c = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/velomira/ridudegui/VmraConstants.qml"), this)
        verify(c)
        compare(c.fontFamilyNxxDisplay, "Digital-7 Mono")
        compare(c.smokeWhite, "#f5f5f5")
    }
}
