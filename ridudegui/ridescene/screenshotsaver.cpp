/*
 * Turns a grabbed image into a JPEG file named after the ride and the current time.
 * saveScreenshot() unpacks the QML arguments, and saveImage() picks the path and queues a job on
 * the writer pool. The job locks its path, writes the file, and posts the result message back to
 * the GUI thread. The path locks and the pool are shared by every ScreenshotSaver in the process.
 */
#include "ridudegui/ridescene/screenshotsaver.h"

#include "config/velomirasettings.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/ridescene/sceneobjects.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QQuickItemGrabResult>
#include <QRunnable>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace velomira::ridudegui {

namespace {

Q_LOGGING_CATEGORY(lcQml, "velomira.qml")

constexpr std::chrono::milliseconds messageDuration{3000};

// Writes to one path wait for each other, so a repeated key within one
// second leaves one whole picture rather than two writers in one file.
class PathLocks
{
public:
    void acquire(const QString& path)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested again after each wake-up, since a wake-up may be meant for
        // another path.
        m_released.wait(lock, [&] { return !m_busy.contains(path); });
        m_busy.insert(path);
    }
    void release(const QString& path)
    {
        {
            std::lock_guard lock(m_mutex);
            m_busy.remove(path);
        }
        // Waiters may want different paths, so all are woken; waking just one could pick a thread
        // whose path is still busy and leave the right one asleep.
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    QSet<QString> m_busy;
};

PathLocks& pathLocks()
{
    static PathLocks locks;
    return locks;
}

// Created on first use and never deleted. The static initialiser runs once, so the exit routine is
// registered once too.
QThreadPool& writerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Writers still running when the application ends finish before it goes.
        qAddPostRoutine([] { ScreenshotSaver::waitForWrites(); });
        return p;
    }();
    return *pool;
}

bool writeJpeg(const QImage& image, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
    // leaves an earlier picture at this path intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "JPG", 100)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

class ScreenshotJob : public QRunnable
{
public:
    ScreenshotJob(QImage image, QString path, QPointer<RideGuiControl> control, QString success, QString failure)
        : m_image(std::move(image))
        , m_path(std::move(path))
        , m_control(std::move(control))
        , m_success(std::move(success))
        , m_failure(std::move(failure))
    {
    }

    void run() override
    {
        pathLocks().acquire(m_path);
        const bool saved = writeJpeg(m_image, m_path);
        pathLocks().release(m_path);
        if (saved)
            qCDebug(lcQml) << "Saved screenshot to" << m_path;
        else
            qCWarning(lcQml, "Unable to save screenshot to %s (size = %d x %d)", qUtf8Printable(m_path),
                      m_image.width(), m_image.height());
        // Without an application object there is no event loop to carry the message, so it is
        // dropped. The lambda holds its own copies of the pointer and the text because the pool
        // deletes the job after run().
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        // The guarded pointer is only looked at on the GUI thread, where the controller lives.
        QMetaObject::invokeMethod(
            app,
            [control = m_control, text = saved ? m_success : m_failure] {
                if (control)
                    control->displayTopMessageWithTimeout(text, messageDuration);
            },
            Qt::QueuedConnection);
    }

private:
    QImage m_image;
    QString m_path;
    QPointer<RideGuiControl> m_control;
    QString m_success;
    QString m_failure;
};

// Keeps a ride name from being read as folders: "Coast/Loop" becomes "Coast_Loop".
QString singleFileNameComponent(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace

ScreenshotSaver::ScreenshotSaver(QObject* parent) : QObject(parent) {}

void ScreenshotSaver::setRideGuiControl(RideGuiControl* rideGuiControl)
{
    m_rideGuiControl = rideGuiControl;
    emit rideGuiControlChanged(rideGuiControl);
}

void ScreenshotSaver::saveScreenshot(QQuickItemGrabResult* result, RideWrapper* rideWrapper)
{
    // A missing ride gives a default one and a missing grab a null image, which saveImage() logs
    // and does not write.
    const velomira::model::RealLifeVideo rlv = rideWrapper ? rideWrapper->rlv() : velomira::model::RealLifeVideo();
    saveImage(result ? result->image() : QImage(), rlv);
}

// The path is returned before the file exists, and also for a null image, for which no file is
// written and no HUD message shown. Call waitForWrites() before reading the file.
QString ScreenshotSaver::saveImage(const QImage& image, const velomira::model::RealLifeVideo& rlv)
{
    const QString path = determineFilePath(rlv);
    qCDebug(lcQml) << "Saving screenshot to" << path;
    if (image.isNull()) {
        qCWarning(lcQml) << "Unable to grab screenshot. Null image received";
        return path;
    }
    // The pool owns the job from here on. The texts are translated now, on the calling thread.
    writerPool().start(new ScreenshotJob(image, path, m_rideGuiControl, tr("Screenshot saved"),
                                         tr("Unable to save screenshot %1").arg(path)));
    return path;
}

void ScreenshotSaver::waitForWrites()
{
    writerPool().waitForDone();
}

QString ScreenshotSaver::determineFilePath(const velomira::model::RealLifeVideo& rlv) const
{
    const QString folder = velomira::config::VelomiraSettings().screenshotFolder();
    QDir dir(folder);
    // A failure here is only logged; the write then fails in turn and reports it to the rider.
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        qCDebug(lcQml) << "Unable to create directory" << dir.absolutePath();
    const QString fileName =
        QStringLiteral("%1_%2.jpg")
            .arg(singleFileNameComponent(rlv.name()),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")));
    return dir.filePath(fileName);
}

} // namespace velomira::ridudegui
