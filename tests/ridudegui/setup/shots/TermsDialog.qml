import QtQuick
import velomira

// The terms dialog at the size its window opens with.
TermsAndConditionsDialog {
    width: 620
    height: 720
}
