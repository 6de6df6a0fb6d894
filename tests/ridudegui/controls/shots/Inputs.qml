import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

CataloguePage {
    width: 720
    height: 420

    GridLayout {
        columns: 3
        columnSpacing: 20
        rowSpacing: 14

        SettingsSwitch { checked: true }
        SettingsSwitch { checked: false; text: "Show power zones" }
        SettingsSwitch { checked: true; enabled: false; text: "Disabled" }

        SettingsSegmented { options: ["Metric", "Imperial"]; currentIndex: 0; Layout.columnSpan: 2 }
        SettingsSegmented { options: ["Low", "Mid", "High"]; currentIndex: 2; controlWidth: 200 }

        SettingsSegmented { options: ["A very long first choice", "Short"]; currentIndex: 0; Layout.columnSpan: 2 }
        PrefComboBox { model: ["Dark slate", "Light", "Ocean"]; currentIndex: 1; Layout.preferredWidth: 200; enabled: false }

        CalmTextField { placeholderText: "Search workouts" ; Layout.preferredWidth: 220 }
        CalmTextField { text: "Trainer 1 <garage>"; Layout.preferredWidth: 220 }
        CalmSpinBox { from: 0; to: 500; value: 250 }

        CalmSpinBox { from: 0; to: 10; value: 10 }
        PrefCheckBox { text: "I agree"; checked: true }
        PrefCheckBox { text: "Unchecked" }

        PrefRadioButton { text: "Smart trainer"; checked: true }
        PrefRadioButton { text: "Power meter" }
        PrefRadioButton { text: "Disabled"; enabled: false; checked: true }

        PrefSlider { from: 0; to: 100; value: 35; Layout.columnSpan: 2 }
        InfoLabel { text: "Rider weight"; tip: "Used for the simulation" }
    }
}
