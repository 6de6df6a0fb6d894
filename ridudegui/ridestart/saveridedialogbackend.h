#pragma once

#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/ridestartmodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QWidget;

namespace velomira::util {
class RideSaver;
}

namespace velomira::ridudegui {

// What the "Saving Activity" window shows of a save, and how it starts it:
// the face that the window types its back-end by, so that a picture of the
// window can stand a save of its own behind it.
class SaveRideStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's host makes its back-end")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    // "saving" while the saver works, then "saved", "uploadFailed" (the ride
    // is on this computer, an upload is not) or "saveFailed".
    Q_PROPERTY(QString outcome READ outcome NOTIFY outcomeChanged)

public:
    using QObject::QObject;

    virtual QString message() const = 0;
    virtual int progress() const = 0;
    virtual QString outcome() const = 0;

    Q_INVOKABLE virtual void start() = 0;

signals:
    void messageChanged();
    void progressChanged();
    void outcomeChanged();
};

// Follows one ride saver for the "Saving Activity" window: one bar for the
// local ride file and three uploads, one status line, and the final word.
// A failure is told in a warning box, and the window closes once the box has
// gone: failed uploads are sent again at the next start, and a ride file that
// could not be written is written then from the ride's copy. A ride the
// database did not take is kept, whole in memory, until it is stored: the box
// says what of it is on this computer and offers to try again once there is
// room, and closing it leaves the ride with the keeper of such rides.
// The saver's work outlives the window: when the back-end goes before the
// saver has finished, the saver is left to finish on its own and then deletes
// itself, and the ride's auto-save copy is let go only once the saver has
// stored the ride, never because the window closed.
class SaveRideDialogBackend : public SaveRideStatus
{
    Q_OBJECT

public:
    // onSaveCommitted runs once the database row and the ride file both
    // exist, whether or not this back-end is still there.
    SaveRideDialogBackend(std::unique_ptr<velomira::util::RideSaver> saver,
                          const velomira::model::RideStartModel& rideStartModel,
                          const velomira::model::ActivityMetaData& activityMetaData,
                          const velomira::model::ActivityFile& activityFile, std::function<void()> onSaveCommitted,
                          QObject* parent = nullptr);
    ~SaveRideDialogBackend() override;

    QString message() const override { return m_message; }
    int progress() const override;
    bool isFinished() const { return m_finished; }
    QString outcome() const override { return m_outcome; }

    void start() override;
    // The ride is not stored and can be offered to the database again.
    bool canTryAgain() const;
    // Offers it again: the window shows the save once more.
    void tryAgain();

signals:
    // What failed and why, as rich text for a warning box: its outside parts
    // are escaped, its links open Settings panes.
    void warning(const QString& text);
    void shouldClose();

private:
    void hookupSignals();
    void setMessage(const QString& message);
    void setShare(int& share, int percent);
    void setOutcome(const QString& outcome);
    void onSavingFinished();
    // Tells the failure, then closes the window at the next turn of the loop.
    void fail(const QString& outcome, const QString& text);

    QPointer<velomira::util::RideSaver> m_rideSaver;
    const velomira::model::RideStartModel& m_rideStartModel;
    velomira::model::ActivityMetaData m_activityMetaData;
    velomira::model::ActivityFile m_activityFile;
    bool m_started = false;
    bool m_finished = false;
    bool m_localSaveFailed = false;
    // The own service did not take the ride (a web ride with too little of its course ridden).
    bool m_notSent = false;
    QString m_message;
    QString m_outcome = QStringLiteral("saving");
    int m_localSaveProgress = 0;
    int m_stravaProgress = 0;
    int m_trainingPeaksProgress = 0;
    int m_ownServiceProgress = 0;
};

// The "Saving Activity" window over parent; returns once it has closed. The
// rider may close it early: the save goes on without it.
void runSaveRideDialogQml(std::unique_ptr<velomira::util::RideSaver> saver,
                          const velomira::model::RideStartModel& rideStartModel,
                          const velomira::model::ActivityMetaData& activityMetaData,
                          const velomira::model::ActivityFile& activityFile, std::function<void()> onSaveCommitted,
                          QWidget* parent);

} // namespace velomira::ridudegui
