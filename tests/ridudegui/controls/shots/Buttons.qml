import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

CataloguePage {
    width: 780
    height: 410

    GridLayout {
        columns: 4
        columnSpacing: 16
        rowSpacing: 14

        Label { text: "Settings button"; Layout.columnSpan: 4; font.weight: Font.DemiBold }
        SettingsButton { text: "Cancel" }
        SettingsButton { text: "Save"; accent: true }
        SettingsButton { text: "Disabled"; enabled: false }
        SettingsButton { text: "A longer action label"; accent: true; enabled: false }

        Label { text: "Primary button"; Layout.columnSpan: 4; font.weight: Font.DemiBold }
        PrimaryButton { text: "Start ride" }
        PrimaryButton { text: "Disabled"; enabled: false }
        PrimaryButton { text: "Ride now"; big: true; Layout.columnSpan: 2 }

        Label { text: "Partner button"; Layout.columnSpan: 4; font.weight: Font.DemiBold }
        BrandButton {
            text: "Connect with Strava"
            implicitHeight: 48
            fill: ThemeColors.fillUnderText(ThemeColors.stravaOrange)
        }
        BrandButton {
            text: "Connect with Strava"
            implicitHeight: 48
            enabled: false
            fill: ThemeColors.fillUnderText(ThemeColors.stravaOrange)
        }
        BrandButton {
            text: "Connect with TrainingPeaks"
            implicitHeight: 48
            enabled: false
            fill: ThemeColors.fillUnderText(ThemeColors.trainingPeaksBlue)
        }
        SettingsButton { text: "Save"; accent: true; enabled: false }

        Label { text: "Ride flags and progress"; Layout.columnSpan: 4; font.weight: Font.DemiBold }
        Row {
            spacing: 4
            RideFlagButton { kind: "favorite" }
            RideFlagButton { kind: "favorite"; on: true }
            RideFlagButton { kind: "scheduled" }
            RideFlagButton { kind: "scheduled"; on: true }
            RideFlagButton { kind: "website" }
        }
        ProgressStrip { Layout.preferredWidth: 160; progress: 0.25 }
        ProgressStrip { Layout.preferredWidth: 160; progress: 0.8; fillColor: palette.highlight; implicitHeight: 10 }
        ProgressStrip { Layout.preferredWidth: 120; progress: 1.4; implicitHeight: 6 }
    }
}
