import QtQuick
import velomira

// The save window's content at its opening size.
SaveRideDialog {}
