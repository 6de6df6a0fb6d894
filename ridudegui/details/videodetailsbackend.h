/*
 * Declares the course list model and the backend object that the ride pane binds to. Services come
 * in through one struct at construction, the ride through setRlv(), and the pane reads everything
 * else from properties grouped under a few change signals. Most getters compute from the ride and
 * the services; the hero picture and the progress figures are stored results, renewed by private
 * helpers before their signal goes out. Requests the backend does not carry out itself, such as
 * playing a ride or changing a flag, leave it as signals.
 */
#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "video/predownloadprompts.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Forward declarations are enough here, as these classes are used only through pointers; the
// source file includes the full headers.
class QTimer;

namespace velomira::generalgui {
class QuantityPrinter;
}
namespace velomira::network {
class LiveSessionManager;
}
namespace velomira::util {
class CustomCourseManager;
}
namespace velomira::video {
class Thumbnailer;
}

namespace velomira::ridudegui {

class HeroImageQmlProvider;
class RideDownloads;
class RideTimeEstimates;

// The courses of the ride on show, in the ride's own order.
class CourseListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Numbered from above Qt::UserRole so that they stay clear of Qt's own roles. Each role needs
    // both a case in data() and a name in roleNames().
    enum Roles { NameRole = Qt::UserRole + 1, IsResumableRole, IsCustomCourseRole, IsPrivateRole };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the whole list and resets the model. The argument is taken by value and moved in,
    // so later changes to the caller's list do not reach the model.
    void setCourses(std::vector<velomira::model::Course> courses);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<velomira::model::Course> m_courses;
};

// The ride panel beside the catalogue: the one ride on show turned into the
// texts, figures, courses, picture and flags the pane binds to, the pane's
// actions on that ride, and its pre-download row. Every getter reads the ride
// and the services afresh; the change signals only tell the pane to read
// again. GUI thread only.
class VideoDetailsBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(velomira::model::RealLifeVideo rlv READ rlv NOTIFY rlvChanged)
    Q_PROPERTY(int currentCourseIndex READ currentCourseIndex WRITE setCurrentCourseIndex NOTIFY currentCourseIndexChanged)
    Q_PROPERTY(double currentCourseStartDistance READ currentCourseStartDistance NOTIFY currentCourseIndexChanged)
    Q_PROPERTY(double currentCourseEndDistance READ currentCourseEndDistance NOTIFY currentCourseIndexChanged)
    Q_PROPERTY(QString heroImageSource READ heroImageSource NOTIFY heroImageSourceChanged)
    // Why the hero shows no picture of the ride: "loading" while the
    // thumbnailer makes or fetches one, "failed" when none can be had, empty
    // when the picture shows (or no ride is chosen). The picture's address is
    // then empty: the pane draws its own placeholder, not the thumbnailer's.
    Q_PROPERTY(QString heroStatus READ heroStatus NOTIFY heroImageSourceChanged)
    Q_PROPERTY(QAbstractItemModel* coursesModel READ coursesModel CONSTANT)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY rlvChanged)
    Q_PROPERTY(QString elevationGainText READ elevationGainText NOTIFY rlvChanged)
    Q_PROPERTY(QString estimatedRideTimeText READ estimatedRideTimeText NOTIFY rlvChanged)
    Q_PROPERTY(QString difficultyText READ difficultyText NOTIFY rlvChanged)
    Q_PROPERTY(QString difficultyColor READ difficultyColor NOTIFY rlvChanged)
    Q_PROPERTY(QString descriptionHtml READ descriptionHtml NOTIFY rlvChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY rlvChanged)
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY rlvChanged)
    Q_PROPERTY(bool difficultyVisible READ difficultyVisible NOTIFY rlvChanged)
    Q_PROPERTY(bool selectRideEnabled READ selectRideEnabled NOTIFY rlvChanged)
    Q_PROPERTY(bool createNewCourseEnabled READ createNewCourseEnabled NOTIFY rlvChanged)
    Q_PROPERTY(bool removeCourseEnabled READ removeCourseEnabled NOTIFY removeCourseEnabledChanged)
    Q_PROPERTY(bool videoPreviewEnabled READ videoPreviewEnabled NOTIFY rlvChanged)
    Q_PROPERTY(bool flagsVisible READ flagsVisible NOTIFY flagsChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY flagsChanged)
    Q_PROPERTY(bool isScheduled READ isScheduled NOTIFY flagsChanged)
    Q_PROPERTY(bool downloadRowVisible READ downloadRowVisible NOTIFY downloadStateChanged)
    Q_PROPERTY(QString downloadStateText READ downloadStateText NOTIFY downloadStateChanged)
    Q_PROPERTY(bool downloadButtonVisible READ downloadButtonVisible NOTIFY downloadStateChanged)
    Q_PROPERTY(bool downloadButtonEnabled READ downloadButtonEnabled NOTIFY downloadStateChanged)
    Q_PROPERTY(QString downloadButtonTooltip READ downloadButtonTooltip NOTIFY downloadStateChanged)
    Q_PROPERTY(bool deleteDownloadVisible READ deleteDownloadVisible NOTIFY downloadStateChanged)
    Q_PROPERTY(bool deleteDownloadEnabled READ deleteDownloadEnabled NOTIFY downloadStateChanged)
    Q_PROPERTY(QString deleteDownloadTooltip READ deleteDownloadTooltip NOTIFY downloadStateChanged)
    Q_PROPERTY(bool pauseResumeVisible READ pauseResumeVisible NOTIFY downloadStateChanged)
    Q_PROPERTY(bool pauseResumeEnabled READ pauseResumeEnabled NOTIFY downloadStateChanged)
    Q_PROPERTY(QString pauseResumeText READ pauseResumeText NOTIFY downloadStateChanged)
    Q_PROPERTY(bool progressBarVisible READ pauseResumeVisible NOTIFY downloadStateChanged)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(int progressMaximum READ progressMaximum NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

public:
    // The dialog's result. The name also serves to find the new course in the ride's list
    // afterwards, in order to select it.
    struct NewCourse
    {
        int startDistance = 0;
        int endDistance = 0;
        QString name;
    };

    // Every service may be missing (tests, screenshots): what needs it then
    // does nothing and shows nothing.
    struct Services
    {
        // The backend does not own these objects and never deletes them. It uses the plain
        // pointers in getters and slots throughout its life, so they have to outlive it.
        velomira::network::LiveSessionManager* liveSessions = nullptr;
        velomira::util::CustomCourseManager* courses = nullptr;
        RideDownloads* downloads = nullptr;
        RideTimeEstimates* estimates = nullptr;
        velomira::video::Thumbnailer* thumbnailer = nullptr;
        // The create-new-course dialog, modal; none when the rider cancelled.
        std::function<std::optional<NewCourse>(velomira::model::RealLifeVideo ride)> createCourseDialog;
        // Links go through the application's link filter unless replaced.
        std::function<bool(const QUrl&)> openUrl;
        QString websiteBase = QStringLiteral("https://www.velomira.com");
        QString videoSiteHost = QStringLiteral("www.youtube.com");
    };

    // The services are fixed from here on: their signals are connected once, in the constructor.
    explicit VideoDetailsBackend(Services services, QObject* parent = nullptr);
    ~VideoDetailsBackend() override;

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    int currentCourseIndex() const { return m_courseIndex; }
    // Never fails: without a matching course it gives the first one, or an empty custom course if
    // the ride has none.
    velomira::model::Course currentCourse() const;
    double currentCourseStartDistance() const;
    double currentCourseEndDistance() const;
    // Empty whenever there is no picture to show; heroStatus() then tells a picture still loading
    // from one that failed.
    QString heroImageSource() const { return m_heroSource; }
    QString heroStatus() const { return m_heroStatus; }
    QAbstractItemModel* coursesModel() const;
    QString distanceText() const;
    QString elevationGainText() const;
    QString estimatedRideTimeText() const;
    QString difficultyText() const;
    QString difficultyColor() const;
    QString descriptionHtml() const;
    QString descriptionText() const;
    bool hasDescription() const;
    bool difficultyVisible() const { return webRide(); }
    bool selectRideEnabled() const { return m_rlv.isValid(); }
    bool createNewCourseEnabled() const { return m_rlv.isValid(); }
    // Changes with the chosen course as well as with the ride, which is why it has its own signal
    // instead of rlvChanged.
    bool removeCourseEnabled() const;
    bool videoPreviewEnabled() const;
    bool flagsVisible() const { return webRide(); }
    bool isFavorite() const { return webRide() && m_rlv.isFavorite(); }
    bool isScheduled() const { return webRide() && m_rlv.scheduled(); }

    bool downloadRowVisible() const { return webRide() && m_services.downloads; }
    QString downloadStateText() const;
    bool downloadButtonVisible() const;
    // Visible but disabled means that the download service is full; the tooltip then gives the
    // reason.
    bool downloadButtonEnabled() const;
    QString downloadButtonTooltip() const;
    bool deleteDownloadVisible() const;
    bool deleteDownloadEnabled() const;
    QString deleteDownloadTooltip() const;
    bool pauseResumeVisible() const;
    bool pauseResumeEnabled() const;
    QString pauseResumeText() const;
    int progressValue() const { return m_progressValue; }
    int progressMaximum() const { return m_progressMaximum; }
    QString progressText() const { return m_progressText; }

    // May be called after a ride has been set: the picture is fetched again and handed to the new
    // provider.
    void setHeroImageProvider(HeroImageQmlProvider* provider);

public slots:
    // Setting the same ride with the same flags keeps the chosen course and only makes the pane
    // read again; anything else starts from the first course.
    void setRlv(velomira::model::RealLifeVideo rlv);
    void refreshCourses();
    // The index is stored without a range check; currentCourse() falls back to the first course
    // for one outside the list.
    void setCurrentCourseIndex(int idx);
    void selectRide();
    void openVideoPreview();
    void createNewCourse();
    void removeCurrentCourse();
    void onDownloadButtonClicked();
    void onPauseResumeClicked();
    void onDeleteDownloadClicked();
    void toggleFavorite();
    void toggleScheduled();
    void openOnWebsite();
    // To be called once a flag has really changed. It only makes the pane read again, and ignores
    // rides other than the one on show.
    void onRideFlagsChanged(int rideId);

signals:
    void rlvChanged();
    void flagsChanged();
    // The bool picks which flag to toggle and is not the new value: toggleFavorite() sends false,
    // toggleScheduled() sends true.
    void rideFlagToggleRequested(int rideId, bool scheduled);
    void currentCourseIndexChanged();
    void removeCourseEnabledChanged();
    void downloadStateChanged();
    void progressChanged();
    void heroImageSourceChanged();
    // Sent when the custom courses of the ride on show have arrived, after the course model has
    // taken them over.
    void rlvDataChanged(velomira::model::RealLifeVideo rlv);
    // The reference is to a local copy in selectRide() and ends with the emit, so a receiver that
    // needs the ride later has to copy it.
    void playRequested(velomira::model::RealLifeVideo& rlv, int courseNr);

private slots:
    // The slots below take whatever the services report, for any ride, and decide themselves
    // whether it concerns the one on show.
    void onCustomCoursesChanged(velomira::model::RealLifeVideo rlv);
    void onThumbnailerPreviewReady(velomira::model::RealLifeVideo rlv, double distance, QPixmap pixmap);
    void onThumbnailerTitleImageReady(velomira::model::RealLifeVideo rlv, QPixmap pixmap);
    void onPreDownloadFinished(velomira::model::RealLifeVideo rlv, bool downloadCompleted);
    void onPreDownloadVideoSizeTooBig(velomira::model::RealLifeVideo rlv, qlonglong videoSizeInBytes, qlonglong sizeAvailable);
    void onPreDownloadFailed(velomira::model::RealLifeVideo rlv, QString errorMessage);
    void onPreDownloadRemoved(int rlvId);
    void onPreDownloadUnableToRemove(int rlvId);
    void onPreDownloadProgress(velomira::model::RealLifeVideo rlv, int segment, int totalNrOfSegments,
                               std::chrono::seconds secondsRemaining);
    void requestCurrentLivePositions();

private:
    // Tells the rider through the application's message boxes.
    class Prompts : public velomira::video::PreDownloadPrompts
    {
    public:
        // This and the next prompt answer false at once; only tellDownloadsBusy() opens a message
        // box.
        void askToContinueUnfinishedDownloads(const QString& richText, Answer answer) override;
        void askToQuitDuringDownloads(const QString& richText, Answer answer) override;
        void tellDownloadsBusy(const QString& richText) override;
    };

    // The common condition for flags, difficulty, downloads, live positions and the website link.
    // A valid ride that is not a web ride still has its distance, description and courses.
    bool webRide() const { return m_rlv.isValid() && m_rlv.isWebRide(); }
    bool hasStart(const velomira::model::Course& course) const;
    // Does the work of a course change without comparing indexes, so callers test for a real
    // change first.
    void makeCourseCurrent(int index);
    void requestCustomCourses();
    void refreshHeroImageSource();
    void refreshProgressFromManager();
    // A total below 1 resets the bar to 0 of 100; negative seconds leave out the remaining time.
    void updateProgress(int segment, int totalNrOfSegments, std::chrono::seconds secondsRemaining);
    void resetProgress();
    // Every link opened by the backend passes through here and so through Services::openUrl.
    bool openLink(const QUrl& url) const;
    // The "Download busy" box: three downloads are current, so this one waits.
    void tellDownloadsBusy();

    velomira::model::RealLifeVideo m_rlv;
    // Counts in the order of the ride's own course list, the same order the model shows. It
    // returns to 0 with each new ride and after a course is removed.
    int m_courseIndex = 0;
    // Created with this object as parent, like the model and the timer below, so Qt deletes all
    // three along with it.
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    Services m_services;
    CourseListModel* m_courseModel = nullptr;
    QTimer* m_livePositionsTimer = nullptr;
    int m_progressValue = 0;
    // Stays at least 1, so the bar always has a valid range: it is 100 while no total is known,
    // else the number of segments.
    int m_progressMaximum = 100;
    QString m_progressText;
    // Outcome of the last refreshHeroImageSource(), kept together with the status so that a
    // refresh without a difference sends no signal.
    QString m_heroSource;
    QString m_heroStatus;
    // Guarded pointer: it turns null if the provider is destroyed first, and the refresh then
    // leaves the address empty.
    QPointer<HeroImageQmlProvider> m_heroProvider;
    // Handed to RideDownloads with each start, both for a new download and for one continued from
    // disk.
    Prompts m_prompts;
};

} // namespace velomira::ridudegui
