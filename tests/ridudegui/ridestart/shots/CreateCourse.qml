import QtQuick
import velomira

// The create-course window at its opening size.
CreateNewCourseDialog {}
