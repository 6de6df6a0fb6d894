import QtQuick.Shapes

// Qt's own Shape, for a build without Qt's private parts (VELOMIRA_QT_PRIVATE
// off), where steadyshape.cpp is left out.
Shape {}
