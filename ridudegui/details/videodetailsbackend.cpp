/*
 * Turns the ride on show into display texts, button states, a course list and a picture, and
 * carries out the rider's actions on it. setRlv() is the way in: it stores the ride, resets the
 * course choice, fills the course model, asks for custom courses and live positions, and signals
 * the pane. Answers from the services come back later through slots, and those about a ride's
 * content are compared with m_rlv first, because the rider may have moved on. Actions that open a
 * dialog work on a copy of the ride for the same reason. The download getters and the progress
 * figures are derived from RideDownloads, with downloadStateChanged telling the pane to read them
 * again.
 */
#include "ridudegui/details/videodetailsbackend.h"

#include "generalgui/quantityprinter.h"
#include "importer/customcoursemanager.h"
#include "model/pointofinterest.h"
#include "model/unitconverter.h"
#include "network/livesessionmanager.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "ridudegui/controls/ridetimetext.h"
#include "ridudegui/details/ridedownloads.h"
#include "util/logging.h"
#include "util/texthelpers.h"
#include "video/thumbnailer.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace velomira::ridudegui {

using velomira::generalgui::QuantityPrinter;
using velomira::model::Course;
using velomira::model::RealLifeVideo;

namespace {

// The tolerance is relative, so rounding noise between a course start and the distance the
// thumbnailer reports does not hide a match. Zero matches only zero, through the first test.
bool fuzzyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

void CourseListModel::setCourses(std::vector<Course> courses)
{
    // A full reset makes attached views rebuild their rows. The chosen course is not part of the
    // model; the backend keeps it in m_courseIndex.
    beginResetModel();
    m_courses = std::move(courses);
    endResetModel();
}

int CourseListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows exist only under the invalid root index, and a course has no
    // children.
    return parent.isValid() ? 0 : int(m_courses.size());
}

QVariant CourseListModel::data(const QModelIndex& index, int role) const
{
    // An index outside the present rows gives an empty QVariant, which also covers one kept from
    // before the list shrank.
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_courses.size()))
        return {};
    const Course& course = m_courses[std::size_t(index.row())];
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return course.name();
    case IsResumableRole:
        return course.isResumableRide();
    case IsCustomCourseRole:
        return course.isCustomCourse();
    case IsPrivateRole:
        return course.isPrivate();
    default:
        return {};
    }
}

QHash<int, QByteArray> CourseListModel::roleNames() const
{
    // These are the names QML delegates use. The map replaces Qt's default one, so the display
    // role answers in data() but has no name here.
    return {{NameRole, "name"}, {IsResumableRole, "isResumable"}, {IsCustomCourseRole, "isCustomCourse"},
            {IsPrivateRole, "isPrivate"}};
}

VideoDetailsBackend::VideoDetailsBackend(Services services, QObject* parent)
    : QObject(parent)
    , m_printer(new QuantityPrinter(this))
    , m_services(std::move(services))
    , m_courseModel(new CourseListModel(this))
    , m_livePositionsTimer(new QTimer(this))
{
    // openLink() calls this function without a check, and calling an empty std::function throws,
    // so a default is put in place here.
    if (!m_services.openUrl)
        m_services.openUrl = &ExternalLinks::openUrl;
    // Single shot, and started again by setRlv() for each newly shown valid ride: live positions
    // are asked for only once a ride has stayed on show for a second.
    m_livePositionsTimer->setSingleShot(true);
    m_livePositionsTimer->setInterval(1000);
    connect(m_livePositionsTimer, &QTimer::timeout, this, &VideoDetailsBackend::requestCurrentLivePositions);
    // The ride's figures are written in the rider's units: again when they change.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            &VideoDetailsBackend::rlvChanged);
    // Each service is connected only if it was supplied. The getters and actions repeat the null
    // check, so a missing one leaves its part of the pane empty.
    if (auto* courses = m_services.courses)
        connect(courses, &velomira::util::CustomCourseManager::customCoursesForRlvChanged, this,
                &VideoDetailsBackend::onCustomCoursesChanged);
    if (auto* thumbnailer = m_services.thumbnailer) {
        connect(thumbnailer, &velomira::video::Thumbnailer::previewPixmapUpdated, this, &VideoDetailsBackend::onThumbnailerPreviewReady);
        connect(thumbnailer, &velomira::video::Thumbnailer::titleImagePixmapUpdated, this,
                &VideoDetailsBackend::onThumbnailerTitleImageReady);
    }
    if (auto* downloads = m_services.downloads) {
        connect(downloads, &RideDownloads::downloadStarted, this, &VideoDetailsBackend::downloadStateChanged);
        connect(downloads, &RideDownloads::preDownloadsChanged, this, &VideoDetailsBackend::downloadStateChanged);
        connect(downloads, &RideDownloads::finished, this, &VideoDetailsBackend::onPreDownloadFinished);
        connect(downloads, &RideDownloads::progress, this, &VideoDetailsBackend::onPreDownloadProgress);
        connect(downloads, &RideDownloads::sizeTooBig, this, &VideoDetailsBackend::onPreDownloadVideoSizeTooBig);
        connect(downloads, &RideDownloads::downloadFailed, this, &VideoDetailsBackend::onPreDownloadFailed);
        connect(downloads, &RideDownloads::preDownloadRemoved, this, &VideoDetailsBackend::onPreDownloadRemoved);
        connect(downloads, &RideDownloads::unableToRemoveDownload, this,
                &VideoDetailsBackend::onPreDownloadUnableToRemove);
    }
    // The figure reads "~…" until the estimate is in.
    if (auto* estimates = m_services.estimates) {
        // estimatedRideTimeText notifies through rlvChanged, so both signals make the pane read
        // the figure again, whether the estimate has come in or been dropped.
        connect(estimates, &RideTimeEstimates::estimatesArrived, this, &VideoDetailsBackend::rlvChanged);
        connect(estimates, &RideTimeEstimates::cleared, this, &VideoDetailsBackend::rlvChanged);
    }
}

VideoDetailsBackend::~VideoDetailsBackend() = default;

// Returns some course in every case, so callers need no check: an unnamed one from 0 to 0 when the
// ride has no courses, the first course when the index is out of range, else the chosen one.
Course VideoDetailsBackend::currentCourse() const
{
    const auto& courses = m_rlv.courses();
    if (courses.empty())
        return Course::createCustomCourseWithNameAndType(QString(), Course::Type(0), 0.0, 0.0);
    if (m_courseIndex < 0 || m_courseIndex >= int(courses.size()))
        return courses.front();
    return courses[std::size_t(m_courseIndex)];
}

// Depends on the order of the Course::Type values: LOCAL and all that come after it count as
// having a start of their own. A new type must be placed in that enum with this in mind.
bool VideoDetailsBackend::hasStart(const Course& course) const { return course.type() >= Course::LOCAL; }

// -1.0 stands for "no stretch of its own". RideProfileItem then draws no highlight, because it
// needs a start of at least 0.
double VideoDetailsBackend::currentCourseStartDistance() const
{
    const Course course = currentCourse();
    return hasStart(course) ? course.start() : -1.0;
}

double VideoDetailsBackend::currentCourseEndDistance() const
{
    const Course course = currentCourse();
    return hasStart(course) ? course.end() : -1.0;
}

QAbstractItemModel* VideoDetailsBackend::coursesModel() const { return m_courseModel; }

QString VideoDetailsBackend::distanceText() const
{
    if (!m_rlv.isValid())
        return {};
    return QStringLiteral("%1 %2").arg(m_printer->printDistance(m_rlv.totalDistance(), QuantityPrinter::LowPrecision, 5),
                                       m_printer->unitString(velomira::model::quantities::Distance,
                                                             QuantityPrinter::LowPrecision, 0.0));
}

QString VideoDetailsBackend::elevationGainText() const
{
    if (!m_rlv.isValid())
        return {};
    return QStringLiteral("%1 %2").arg(m_printer->printAltitude(m_rlv.profile().elevationGain()),
                                       m_printer->unitForAltitude());
}

QString VideoDetailsBackend::estimatedRideTimeText() const
{
    if (!m_rlv.isValid() || !m_services.estimates)
        return {};
    const int seconds = m_services.estimates->secondsFor(m_rlv);
    // A negative number means there is no estimate yet; estimatesArrived later leads to another
    // read.
    if (seconds < 0)
        return QStringLiteral("~…");
    // The full qualification is needed: inside this method the plain name finds the member itself,
    // not the free function that formats the seconds.
    return velomira::ridudegui::estimatedRideTimeText(seconds);
}

QString VideoDetailsBackend::difficultyText() const
{
    if (!webRide())
        return {};
    return QStringLiteral("%1 %2").arg(velomira::model::difficultyCategoryName(m_rlv.difficultyCategory()))
        .arg(m_rlv.difficulty());
}

QString VideoDetailsBackend::difficultyColor() const
{
    return webRide() ? velomira::model::difficultyCategoryColor(m_rlv.difficultyCategory()) : QString();
}

// Descriptions come from the catalogue: never let their markup through.
QString VideoDetailsBackend::descriptionHtml() const
{
    return m_rlv.isValid() ? QStringLiteral("<span>%1</span>").arg(m_rlv.description().toHtmlEscaped()) : QString();
}

QString VideoDetailsBackend::descriptionText() const { return m_rlv.isValid() ? m_rlv.description() : QString(); }

bool VideoDetailsBackend::hasDescription() const { return m_rlv.isValid() && !m_rlv.description().trimmed().isEmpty(); }

bool VideoDetailsBackend::removeCourseEnabled() const
{
    // Both conditions must hold: a custom course that is not private cannot be removed from here.
    const Course course = currentCourse();
    return course.isCustomCourse() && course.isPrivate();
}

bool VideoDetailsBackend::videoPreviewEnabled() const { return m_rlv.isValid() && m_rlv.youtubePreviewUrl().isValid(); }

// Shows another ride, or refreshes the pane when the same one is set again. State is stored before
// the signals go out, because the getters they trigger read m_rlv and m_courseIndex directly.
void VideoDetailsBackend::setRlv(RealLifeVideo rlv)
{
    // The scheduled and favourite flags are compared on their own, so a ride that differs only in
    // a flag takes the full path below. If nothing differs, the chosen course and its model stay
    // as they are and the pane is only told to read again.
    if (rlv == m_rlv && rlv.scheduled() == m_rlv.scheduled() && rlv.isFavorite() == m_rlv.isFavorite()) {
        emit rlvChanged();
        emit flagsChanged();
        emit removeCourseEnabledChanged();
        emit downloadStateChanged();
        return;
    }
    m_rlv = rlv;
    // An index belongs to one ride's course list, so it goes back to the first course with each
    // change of ride.
    m_courseIndex = 0;
    emit flagsChanged();
    // An invalid ride empties the list, so no courses of the previous ride remain.
    m_courseModel->setCourses(m_rlv.isValid() ? m_rlv.courses() : std::vector<Course>());
    if (m_rlv.isValid()) {
        requestCustomCourses();
        // Starting a running timer restarts its second, so quick browsing sends one request, for
        // the last ride.
        m_livePositionsTimer->start();
    }
    emit rlvChanged();
    emit currentCourseIndexChanged();
    emit removeCourseEnabledChanged();
    emit downloadStateChanged();
    // These come last since they work from the new ride: the progress left by the previous one is
    // replaced or cleared, and the picture follows the course at index 0.
    refreshProgressFromManager();
    refreshHeroImageSource();
}

void VideoDetailsBackend::refreshCourses()
{
    if (m_rlv.isValid())
        requestCustomCourses();
}

void VideoDetailsBackend::requestCustomCourses()
{
    // Browsing quickly asks only for the ride the rider stays on.
    QPointer<VideoDetailsBackend> self(this);
    const RealLifeVideo ride = m_rlv;
    // Each call starts its own timer with a copy of the ride. If A, B and C are shown within 10
    // ms, three timers fire, but only C still equals m_rlv and reaches the manager. The answer
    // arrives through onCustomCoursesChanged().
    QTimer::singleShot(10, this, [self, ride]() {
        if (!self || !self->m_services.courses || ride != self->m_rlv)
            return;
        self->m_services.courses->requestCustomCoursesForRlv(self->m_rlv);
    });
}

void VideoDetailsBackend::setCurrentCourseIndex(int idx)
{
    if (idx == m_courseIndex)
        return;
    makeCourseCurrent(idx);
}

// The start and end distances notify through currentCourseIndexChanged, so the index must be
// stored before the signal. The picture is refreshed too, because a course with its own start has
// its own preview.
void VideoDetailsBackend::makeCourseCurrent(int index)
{
    m_courseIndex = index;
    emit currentCourseIndexChanged();
    emit removeCourseEnabledChanged();
    refreshHeroImageSource();
}

void VideoDetailsBackend::selectRide()
{
    if (!m_rlv.isValid())
        return;
    // The signal passes a non-const reference; the copy keeps a receiver from changing the ride on
    // show through it.
    RealLifeVideo copy = m_rlv;
    emit playRequested(copy, m_courseIndex);
}

bool VideoDetailsBackend::openLink(const QUrl& url) const { return m_services.openUrl(url); }

// Turns an embed address into the page for watching the video. A path of /embed/abc123/x gives the
// id abc123, which goes as v=abc123 to /watch on the configured host. If the path has no /embed/
// part or no id after it, the preview address is opened as it is.
void VideoDetailsBackend::openVideoPreview()
{
    if (!videoPreviewEnabled())
        return;
    const QUrl preview = m_rlv.youtubePreviewUrl();
    const QString path = preview.path(QUrl::FullyDecoded);
    const QString marker = QStringLiteral("/embed/");
    const int at = path.indexOf(marker);
    if (at < 0) {
        openLink(preview);
        return;
    }
    // section() cuts at the next slash, so further path parts do not end up in the id.
    const QString id = path.mid(at + marker.size()).section(QLatin1Char('/'), 0, 0);
    if (id.isEmpty()) {
        openLink(preview);
        return;
    }
    QUrl watch;
    watch.setScheme(QStringLiteral("https"));
    watch.setHost(m_services.videoSiteHost);
    watch.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), id);
    watch.setQuery(query);
    openLink(watch);
}

void VideoDetailsBackend::openOnWebsite()
{
    // The page path is built from the id, so a ride without a positive one has no page to open.
    if (!webRide() || m_rlv.id() <= 0)
        return;
    openLink(QUrl(m_services.websiteBase + velomira::util::ridePath(m_rlv.id(), m_rlv.country(), m_rlv.name())));
}

void VideoDetailsBackend::createNewCourse()
{
    if (!m_rlv.isValid() || !m_services.createCourseDialog)
        return;
    // The dialog runs its own event loop: the selection may move meanwhile,
    // so the course goes to the ride the dialog was opened for.
    RealLifeVideo ride = m_rlv;
    const std::optional<NewCourse> course = m_services.createCourseDialog(ride);
    if (!course || !m_services.courses)
        return;
    m_services.courses->addCustomCourseForRlv(ride, course->name, course->startDistance, course->endDistance);
    // The course has been added to its ride by now; only the selection is left alone when another
    // ride is on show.
    if (ride != m_rlv)
        return;
    const auto& courses = m_rlv.courses();
    // Searches from the end, so of several courses with the same name the last one is chosen. If
    // the name is not found, the selection stays as it was.
    for (int i = int(courses.size()) - 1; i >= 0; --i) {
        if (courses[std::size_t(i)].name() == course->name) {
            if (i != m_courseIndex)
                makeCourseCurrent(i);
            return;
        }
    }
}

// Asks first, then deletes the chosen course and falls back to the first one. Index 0 is refused,
// so the entry the selection falls back to cannot be removed here.
void VideoDetailsBackend::removeCurrentCourse()
{
    const int count = int(m_rlv.courses().size());
    if (m_courseIndex <= 0 || m_courseIndex >= count)
        return;
    // Both copies are taken before the question opens, so the answer applies to the course it
    // named even if the selection moves meanwhile.
    RealLifeVideo ride = m_rlv;
    const Course course = m_rlv.courses()[std::size_t(m_courseIndex)];
    const int answer = velomira::ui::question(
        nullptr, tr("Remove custom course?"),
        tr("Are you sure you want to remove custom course <i>%1</i>?").arg(course.name().toHtmlEscaped()),
        velomira::ui::Yes | velomira::ui::No, velomira::ui::No);
    if (answer != velomira::ui::Yes || !m_services.courses)
        return;
    m_services.courses->deleteCustomCourseForRlv(ride, course);
    // The deleted course's index no longer refers to it, so the selection returns to 0, unless
    // another ride is on show or 0 is already chosen.
    if (ride == m_rlv && m_courseIndex != 0)
        makeCourseCurrent(0);
}

// Only asks for the change. The flag shown stays as it is until onRideFlagsChanged() reports this
// ride's id and the pane reads it again.
void VideoDetailsBackend::toggleFavorite()
{
    if (webRide())
        emit rideFlagToggleRequested(m_rlv.id(), false);
}

void VideoDetailsBackend::toggleScheduled()
{
    if (webRide())
        emit rideFlagToggleRequested(m_rlv.id(), true);
}

void VideoDetailsBackend::onRideFlagsChanged(int rideId)
{
    if (m_rlv.isValid() && m_rlv.id() == rideId)
        emit flagsChanged();
}

// An answer for a ride no longer on show is dropped; otherwise its courses would fill the list of
// the present one.
void VideoDetailsBackend::onCustomCoursesChanged(RealLifeVideo rlv)
{
    if (rlv != m_rlv)
        return;
    m_courseModel->setCourses(rlv.courses());
    emit rlvDataChanged(rlv);
}

void VideoDetailsBackend::setHeroImageProvider(HeroImageQmlProvider* provider)
{
    m_heroProvider = provider;
    // A picture may have been worked out before the provider was there to hold it, so it is
    // fetched again now.
    refreshHeroImageSource();
}

// Asks the thumbnailer for the picture of the chosen course, at its start if it has one, else for
// the ride without a distance. The result is kept as an address and a status; when a picture is
// still being made, one of the two thumbnailer slots calls this again later.
void VideoDetailsBackend::refreshHeroImageSource()
{
    using StandIn = velomira::video::Thumbnailer::StandIn;
    QString source;
    QString status;
    if (m_rlv.isValid() && m_services.thumbnailer) {
        const Course course = currentCourse();
        std::optional<double> distance;
        if (hasStart(course) && course.start() >= 0.0)
            distance = course.start();
        QPixmap pixmap = m_services.thumbnailer->thumbnailFor(m_rlv, distance);
        const StandIn standIn = m_services.thumbnailer->standInOf(pixmap);
        if (standIn != StandIn::None) {
            status = standIn == StandIn::Loading ? QStringLiteral("loading") : QStringLiteral("failed");
            pixmap = QPixmap();
        }
        if (m_heroProvider) {
            // The provider must hold the pixmap before heroImageSourceChanged goes out, since QML
            // may ask for the image as soon as it sees the new address.
            m_heroProvider->setPixmap(pixmap);
            if (!pixmap.isNull())
                source = QStringLiteral("image://hero/%1").arg(pixmap.cacheKey());
        }
    } else if (m_heroProvider) {
        m_heroProvider->setPixmap(QPixmap());
    }
    // Signals only when something visible changed, so repeated thumbnailer reports do not make the
    // pane reload.
    if (source == m_heroSource && status == m_heroStatus)
        return;
    m_heroSource = source;
    m_heroStatus = status;
    emit heroImageSourceChanged();
}

// Takes only the preview made for the chosen course's start; other distances on the same ride are
// ignored. The pixmap itself is not used, as the refresh asks the thumbnailer again.
void VideoDetailsBackend::onThumbnailerPreviewReady(RealLifeVideo rlv, double distance, QPixmap)
{
    const Course course = currentCourse();
    if (rlv == m_rlv && hasStart(course) && course.start() >= 0.0 && fuzzyEqual(course.start(), distance))
        refreshHeroImageSource();
}

// The counterpart of onThumbnailerPreviewReady(): the title image matters only when the chosen
// course has no start of its own, so one course never reacts to both.
void VideoDetailsBackend::onThumbnailerTitleImageReady(RealLifeVideo rlv, QPixmap)
{
    const Course course = currentCourse();
    if (rlv == m_rlv && !(hasStart(course) && course.start() >= 0.0))
        refreshHeroImageSource();
}

void VideoDetailsBackend::requestCurrentLivePositions()
{
    // The ride may have changed since the timer was started, and setRlv() does not stop it for an
    // invalid one, so the kind of ride is checked again here.
    if (webRide() && m_services.liveSessions)
        m_services.liveSessions->requestCurrentPositionsOnRide(m_rlv.id());
}

// --- The pre-download row.

QString VideoDetailsBackend::downloadStateText() const
{
    const RideDownloads* d = m_services.downloads;
    if (!webRide() || !d)
        return {};
    if (d->shared(m_rlv))
        return d->complete(m_rlv) ? tr("Downloaded, shared with you") : tr("Shared, not completed");
    if (d->active(m_rlv))
        return tr("Active");
    if (d->complete(m_rlv))
        return tr("Downloaded");
    if (d->present(m_rlv))
        return tr("Paused");
    return {};
}

bool VideoDetailsBackend::downloadButtonVisible() const
{
    // The exact opposite of deleteDownloadVisible() for a web ride with a download service: one of
    // the two buttons shows, depending on whether anything of the ride is present.
    return webRide() && m_services.downloads && !m_services.downloads->present(m_rlv);
}

bool VideoDetailsBackend::downloadButtonEnabled() const
{
    // The visibility test must come first: it also proves that the download service exists before
    // it is used. The other enabled getters rely on the same order.
    return downloadButtonVisible() && !m_services.downloads->full();
}

QString VideoDetailsBackend::downloadButtonTooltip() const
{
    if (!webRide() || !m_services.downloads)
        return {};
    return m_services.downloads->full() ? tr("Another video file is being downloaded")
                                        : tr("Download video file to avoid video streaming when riding");
}

bool VideoDetailsBackend::deleteDownloadVisible() const
{
    return webRide() && m_services.downloads && m_services.downloads->present(m_rlv);
}

bool VideoDetailsBackend::deleteDownloadEnabled() const
{
    // A shared video keeps its delete button visible but disabled, and the tooltip explains that
    // its owner must delete it.
    return deleteDownloadVisible() && !m_services.downloads->shared(m_rlv);
}

QString VideoDetailsBackend::deleteDownloadTooltip() const
{
    if (!deleteDownloadVisible())
        return {};
    return m_services.downloads->shared(m_rlv)
               ? tr("This video file is being shared with you. It should be deleted by the owner")
               : tr("Delete downloaded video to free up space on computer");
}

// True only for the rider's own unfinished download. The progress bar's visibility and
// refreshProgressFromManager() depend on it as well.
bool VideoDetailsBackend::pauseResumeVisible() const
{
    const RideDownloads* d = m_services.downloads;
    return webRide() && d && d->present(m_rlv) && !d->complete(m_rlv) && !d->shared(m_rlv);
}

bool VideoDetailsBackend::pauseResumeEnabled() const
{
    return pauseResumeVisible() && !m_services.downloads->queued(m_rlv);
}

QString VideoDetailsBackend::pauseResumeText() const
{
    if (!pauseResumeVisible())
        return {};
    // Active is tested before queued, so a running download always offers "Pause".
    if (m_services.downloads->active(m_rlv))
        return QStringLiteral("‖  ") + tr("Pause");
    if (m_services.downloads->queued(m_rlv))
        return QStringLiteral("…  ") + tr("Queued");
    return QStringLiteral("▶  ") + tr("Resume");
}

// The segment counts from 0, so segment 49 of 200 gives a value of 50 and 25%. Without a total the
// bar shows 0 of 100, which also avoids dividing by zero. A negative time means unknown and leaves
// out the remaining part.
void VideoDetailsBackend::updateProgress(int segment, int totalNrOfSegments, std::chrono::seconds secondsRemaining)
{
    if (totalNrOfSegments < 1) {
        m_progressValue = 0;
        m_progressMaximum = 100;
        m_progressText = tr("0 %");
    } else {
        m_progressMaximum = totalNrOfSegments;
        m_progressValue = segment + 1;
        // The 64-bit product cannot overflow for large segment numbers, and the cap keeps the text
        // at 100% if the segment passes the total.
        const int percent = std::min(100, int((qint64(segment) + 1) * 100 / totalNrOfSegments));
        m_progressText = secondsRemaining.count() < 0
                             ? tr("%1%").arg(percent)
                             : tr("%1% %2 remaining")
                                   .arg(percent)
                                   .arg(velomira::util::time::durationToString(secondsRemaining));
    }
    emit progressChanged();
}

void VideoDetailsBackend::resetProgress()
{
    m_progressValue = 0;
    m_progressMaximum = 100;
    m_progressText.clear();
    emit progressChanged();
}

// Fills the bar without waiting for the next progress report, which a paused download may not
// send. The -1 seconds mark the remaining time as unknown.
void VideoDetailsBackend::refreshProgressFromManager()
{
    if (!pauseResumeVisible()) {
        resetProgress();
        return;
    }
    updateProgress(m_services.downloads->downloadedSegments(m_rlv), m_services.downloads->totalSegments(m_rlv),
                   std::chrono::seconds(-1));
}

void VideoDetailsBackend::onPreDownloadProgress(RealLifeVideo rlv, int segment, int totalNrOfSegments,
                                                std::chrono::seconds secondsRemaining)
{
    // Reports can come from other rides' downloads; only those of the ride on show move the bar.
    if (rlv == m_rlv)
        updateProgress(segment, totalNrOfSegments, secondsRemaining);
}

void VideoDetailsBackend::onDownloadButtonClicked()
{
    RideDownloads* d = m_services.downloads;
    if (!webRide() || !d)
        return;
    // Until the list is in, it is not known which downloads exist, so nothing is started; the list
    // is requested again and the rider has to click once more.
    if (!d->listReceived()) {
        qCWarning(lcUtil) << "Download refused: the download list has not been received from the API -- asking again";
        d->requestList();
        velomira::ui::information(
            nullptr, tr("Couldn't check your downloads"),
            tr("Velomira couldn't load your downloads list from the server, so the download hasn't started. It's "
               "trying again now: wait a moment, then click Download again. If this keeps happening, check your "
               "connection or restart Velomira."));
        return;
    }
    if (d->full()) {
        tellDownloadsBusy();
        return;
    }
    d->start(m_rlv, m_prompts);
    emit downloadStateChanged();
}

void VideoDetailsBackend::tellDownloadsBusy()
{
    // Ride names come from the service: in rich text they are text, never markup.
    velomira::ui::information(nullptr, tr("Download busy"),
                              tr("Already downloading: <b>%1</b>. Wait for a download to finish, or pause or delete "
                                 "one first.")
                                  .arg(m_services.downloads->currentNames().toHtmlEscaped()));
}

void VideoDetailsBackend::onPauseResumeClicked()
{
    RideDownloads* d = m_services.downloads;
    if (!webRide() || !d)
        return;
    // A ride with a downloader is paused or resumed through it. Without one, the download has to
    // be started again, and only that path first checks whether there is room for it.
    if (d->hasDownloader(m_rlv)) {
        if (d->active(m_rlv))
            d->pause(m_rlv);
        else if (d->paused(m_rlv))
            d->resume(m_rlv);
        else
            qCDebug(lcGui) << "PreDownloader is not busy or paused";
    } else if (d->full()) {
        tellDownloadsBusy();
    } else {
        // An unfinished download on disk continues where it stopped.
        d->start(m_rlv, m_prompts);
    }
    emit downloadStateChanged();
}

void VideoDetailsBackend::onDeleteDownloadClicked()
{
    if (!webRide() || !m_services.downloads)
        return;
    // The question waits in its own event loop; delete the ride it was asked about.
    const RealLifeVideo ride = m_rlv;
    const int answer = velomira::ui::question(
        nullptr, tr("Delete downloaded video"),
        tr("Delete the downloaded video? You can still stream this ride or download it again."),
        velomira::ui::Yes | velomira::ui::No, velomira::ui::NoButton);
    if (answer != velomira::ui::Yes)
        return;
    // Uses the copy, since m_rlv may be another ride by the time the rider answers.
    m_services.downloads->remove(ride);
    emit downloadStateChanged();
}

void VideoDetailsBackend::onPreDownloadFinished(RealLifeVideo rlv, bool)
{
    if (rlv != m_rlv)
        return;
    emit downloadStateChanged();
    // A finished download is no longer pausable, so this clears the bar; one that ended unfinished
    // gets its stored segment count back. The unused flag is not needed for that.
    refreshProgressFromManager();
}

void VideoDetailsBackend::onPreDownloadVideoSizeTooBig(RealLifeVideo rlv, qlonglong videoSizeInBytes,
                                                       qlonglong sizeAvailable)
{
    // There is no comparison with m_rlv: the download may belong to a ride that is not on show, so
    // it is removed whichever it is, and the text names the ride. Sizes are whole units of 1048576
    // bytes, rounded down: 1572864000 bytes reads as 1500 MB.
    if (m_services.downloads)
        m_services.downloads->remove(rlv);
    velomira::ui::warning(nullptr, tr("Video file too big"),
                          tr("There isn't enough space to download %1.<br>It needs %2 MB, but only %3 MB is free.")
                              .arg(rlv.name().toHtmlEscaped())
                              .arg(videoSizeInBytes / 1048576)
                              .arg(sizeAvailable / 1048576));
}

void VideoDetailsBackend::onPreDownloadFailed(RealLifeVideo rlv, QString errorMessage)
{
    // Also shown for rides not on show. The two texts go into one arg() call, which replaces both
    // places at once, so a percent sign in the name cannot be taken for the second place.
    velomira::ui::warning(
        nullptr, tr("Download stopped"),
        tr("The download of %1 was stopped.<br>%2<br>You can start the download again from the ride's page.")
            .arg(rlv.name().toHtmlEscaped(), errorMessage.toHtmlEscaped()));
}

void VideoDetailsBackend::onPreDownloadRemoved(int rlvId)
{
    // Only the id is delivered here, so it is compared instead of the whole ride.
    if (rlvId == m_rlv.id())
        emit downloadStateChanged();
}

void VideoDetailsBackend::onPreDownloadUnableToRemove(int rlvId)
{
    if (rlvId == m_rlv.id())
        velomira::ui::warning(nullptr, tr("Unable to remove download"),
                              tr("Unable to remove download, please try again later."));
}

void VideoDetailsBackend::Prompts::askToContinueUnfinishedDownloads(const QString&, Answer answer)
{
    // Answers no at once, without showing anything, so an unfinished download is not continued
    // through this prompt.
    answer(false);
}

void VideoDetailsBackend::Prompts::askToQuitDuringDownloads(const QString&, Answer answer) { answer(false); }

void VideoDetailsBackend::Prompts::tellDownloadsBusy(const QString& richText)
{
    // The text is already rich text and is shown unchanged, so whoever builds it has to escape the
    // names in it.
    velomira::ui::information(nullptr, QCoreApplication::translate("VideoDetailsBackend", "Download busy"), richText);
}

} // namespace velomira::ridudegui
