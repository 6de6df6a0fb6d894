import QtQuick
import QtQuick.Controls
import velomira

CataloguePage {
    id: scene
    pad: 0
    width: openThemeMenu ? 340 : 160
    height: railHeight
    property int railHeight: 800
    property bool signedIn: true
    property string userName: "Anna Maria Bauer"
    property string picture: ""
    property bool accountShown: false
    property int lightCount: 5
    property bool openThemeMenu: false
    property int page: 3
    // Drawn once the timer has opened the menu (it runs on the window's frames).
    property bool shotReady: false

    NavRail {
        id: rail
        height: parent.height
        width: implicitWidth
        items: [{ page: 3, label: "Home", kind: "home", badge: true }, { page: 0, label: "Rides", kind: "rides" },
                { page: 4, label: "Challenges", kind: "challenges" }, { page: 5, label: "Training", kind: "training" }]
        bottomItems: [{ page: -1, label: "Theme", kind: "theme", menu: "theme" },
                      { page: -2, label: "Updates", kind: "updates", action: "updates" },
                      { page: -3, label: "Feedback", kind: "feedback", menu: "feedback" },
                      { page: 6, label: "Settings", kind: "settings" }]
        currentPage: scene.accountShown ? 6 : scene.page
        settingsPageIndex: 6
        accountShown: scene.accountShown
        userSignedIn: scene.signedIn
        userName: scene.userName
        userPicture: scene.picture
        sensorLights: [{ visible: scene.lightCount > 0, kind: "pow", active: true, valueText: "212 W" },
                       { visible: scene.lightCount > 1, kind: "hr", active: true, valueText: "138 bpm" },
                       { visible: scene.lightCount > 2, kind: "cad", active: false, valueText: "" },
                       { visible: scene.lightCount > 3, kind: "spd", active: false, valueText: "" },
                       { visible: scene.lightCount > 4, kind: "train", active: true, valueText: "" }]
        themes: [{ id: "light", displayName: "Light", swatch: "#FFF5F5F5", isDark: false },
                 { id: "sand", displayName: "Sand", swatch: "#FFE8D9B5", isDark: false },
                 { id: "dark_slate", displayName: "Dark slate", swatch: "#FF2B3340", isDark: true },
                 { id: "night", displayName: "Night", swatch: "#FF000000", isDark: true }]
        currentThemeId: "dark_slate"
    }

    Item { id: menuAnchor; y: scene.height - 380; width: rail.width; height: 1 }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            if (openThemeMenu)
                rail.dispatch(rail.bottomItems[0], menuAnchor)
            shotReady = true
        }
    }
}
