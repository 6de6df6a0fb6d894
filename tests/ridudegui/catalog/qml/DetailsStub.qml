import QtQuick

// The details pane's back-end for a web ride that can be downloaded, with
// every member the pane reads; a test sets what its case needs.
QtObject {
    property var rlv: ({ name: "Col du Test", isWebRide: true, country: "" })
    property bool selectRideEnabled: true
    property bool flagsVisible: true
    property bool isFavorite: false
    property bool isScheduled: false
    property string distanceText: "24.30 km"
    property string elevationGainText: "1120 m"
    property string estimatedRideTimeText: "1 h 12 min"
    property bool difficultyVisible: false
    property string difficultyText: ""
    property string difficultyColor: ""
    property var coursesModel: null
    property int currentCourseIndex: 0
    property bool createNewCourseEnabled: true
    property bool removeCourseEnabled: true
    property bool hasDescription: false
    property bool videoPreviewEnabled: false
    property string descriptionText: ""
    property string heroImageSource: ""
    property string heroStatus: ""
    property double currentCourseStartDistance: -1
    property double currentCourseEndDistance: -1
    property bool downloadRowVisible: true
    property string downloadStateText: ""
    property bool downloadButtonVisible: true
    property bool downloadButtonEnabled: true
    property string downloadButtonTooltip: ""
    property bool progressBarVisible: false
    property int progressValue: 0
    property int progressMaximum: 100
    property string progressText: ""
    property bool pauseResumeVisible: false
    property bool pauseResumeEnabled: false
    property string pauseResumeText: ""
    property bool deleteDownloadVisible: false
    property bool deleteDownloadEnabled: false
    property string deleteDownloadTooltip: ""
    function toggleFavorite() {}
    function toggleScheduled() {}
    function openOnWebsite() {}
    function createNewCourse() {}
    function removeCurrentCourse() {}
    function onDownloadButtonClicked() {}
    function onDeleteDownloadClicked() {}
    function onPauseResumeClicked() {}
    function openVideoPreview() {}
    function selectRide() {}
}
