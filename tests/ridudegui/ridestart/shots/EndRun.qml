import QtQuick
import velomira

// The end-of-ride dialog at its opening size.
EndRunDialog {}
