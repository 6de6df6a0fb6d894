import QtQuick
import QtQuick.Controls
import velomira

CataloguePage {
    width: 760
    height: 190

    Column {
        spacing: 14
        Row {
            spacing: 18
            Repeater {
                model: ["home", "rides", "challenges", "training", "settings", "feedback", "theme", "updates"]
                NavRailIcon { required property string modelData; kind: modelData; color: palette.windowText; width: 40; height: 40 }
            }
        }
        Row {
            spacing: 18
            Repeater {
                model: ["pow", "hr", "cad", "spd", "train"]
                SensorIcon { required property string modelData; kind: modelData; width: 40; height: 40; inactiveColor: palette.windowText }
            }
            Repeater {
                model: ["pow", "hr", "cad", "spd", "train"]
                SensorIcon { required property string modelData; kind: modelData; width: 40; height: 40; active: true; activeColor: "#2FB344" }
            }
        }
        Row {
            spacing: 18
            CalmChevron { color: palette.windowText; width: 20; height: 12 }
            CalmChevron { color: palette.windowText; width: 20; height: 12; up: true }
        }
    }
}
