import QtQuick
import velomira

// The load-competitor window at its opening size.
LoadCompetitorFromTcxDialog {}
