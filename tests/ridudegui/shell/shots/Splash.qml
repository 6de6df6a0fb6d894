import QtQuick
import velomira

SplashScreen {}
