#pragma once

#include "config/saveduserprofile.h"
#include "config/sensorconfiguration.h"
#include "model/livesession.h"
#include "sensor/antsensortype.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace velomira::sensor {
class ISensorHub;
}
namespace velomira::network {
class VelomiraAccountHandler;
class LiveSessionManager;
}

namespace velomira::ridudegui {

// One light of the rail: shown while its sensor is configured, green while
// readings come in, dark again 8 s after the last one.
class SensorLightIndicator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueTextChanged)

public:
    static constexpr int ACTIVITY_WINDOW_MS = 8000;

    SensorLightIndicator(const QString& kind, QObject* parent);

    bool visible() const { return m_visible; }
    QString kind() const { return m_kind; }
    bool active() const { return m_active; }
    QString valueText() const { return m_valueText; }

    void activate();
    // Lit without a window: stays green until the next change of state.
    void setActiveUntimed(bool active);
    void setVisible(bool visible);
    void setValueText(const QString& text);
    void darken();
    bool timerRunning() const { return m_timer.isActive(); }

signals:
    void visibleChanged();
    void activeChanged();
    void valueTextChanged();

private:
    void setActive(bool active);

    QString m_kind;
    bool m_visible = false;
    bool m_active = false;
    QString m_valueText;
    QTimer m_timer;
};

// What the status needs of the upload recovery, which lives elsewhere.
struct UploadRecoveryAccess
{
    std::function<bool()> unfinishedUploadsPresent;
    std::function<void()> finishFailedUploads;
};

// The shell's live status: five sensor lights, the riders online and the
// retry of failed uploads, with the two feedback links of the rail.
class ShellStatusBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ridersOnline READ ridersOnline NOTIFY ridersChanged)
    Q_PROPERTY(int ridersRiding READ ridersRiding NOTIFY ridersChanged)
    Q_PROPERTY(bool retryUploadsVisible READ retryUploadsVisible NOTIFY retryUploadsVisibleChanged)
    Q_PROPERTY(bool retryUploadsEnabled READ retryUploadsEnabled NOTIFY retryUploadsEnabledChanged)
    // Said while rides wait for the activity database; empty otherwise.
    Q_PROPERTY(QString rideStorageNotice READ rideStorageNotice NOTIFY rideStorageNoticeChanged)
    // Said while rides the database did not take are held in memory: which,
    // what of them is kept and what to do; empty otherwise.
    Q_PROPERTY(QString unstoredRidesNotice READ unstoredRidesNotice NOTIFY unstoredRidesNoticeChanged)
    Q_PROPERTY(QString feedbackUrl READ feedbackUrl CONSTANT)
    Q_PROPERTY(QString issueUrl READ issueUrl CONSTANT)
    Q_PROPERTY(QObject* hrSensor READ hrSensor CONSTANT)
    Q_PROPERTY(QObject* powerSensor READ powerSensor CONSTANT)
    Q_PROPERTY(QObject* cadenceSensor READ cadenceSensor CONSTANT)
    Q_PROPERTY(QObject* speedSensor READ speedSensor CONSTANT)
    Q_PROPERTY(QObject* trainerSensor READ trainerSensor CONSTANT)

public:
    // Any of the services may be null; their signals are then not followed.
    ShellStatusBackend(velomira::network::VelomiraAccountHandler* accountHandler,
                       velomira::network::LiveSessionManager* liveSessions, UploadRecoveryAccess uploads,
                       velomira::sensor::ISensorHub* antHub, velomira::sensor::ISensorHub* bleHub,
                       const QString& websiteBase, QObject* parent);

    int ridersOnline() const { return m_ridersOnline; }
    int ridersRiding() const { return m_ridersRiding; }
    bool retryUploadsVisible() const { return m_retryUploadsVisible; }
    bool retryUploadsEnabled() const { return m_retryUploadsEnabled; }
    QString rideStorageNotice() const { return m_rideStorageNotice; }
    QString unstoredRidesNotice() const { return m_unstoredRidesNotice; }
    QString feedbackUrl() const { return m_websiteBase + QStringLiteral("/feedback"); }
    QString issueUrl() const { return m_websiteBase + QStringLiteral("/issue"); }
    SensorLightIndicator* hrSensor() const { return m_hr; }
    SensorLightIndicator* powerSensor() const { return m_power; }
    SensorLightIndicator* cadenceSensor() const { return m_cadence; }
    SensorLightIndicator* speedSensor() const { return m_speed; }
    SensorLightIndicator* trainerSensor() const { return m_trainer; }

    // Whether the ANT adapter is there; unanswered, its removal is not followed.
    void setAntAdapterPresence(std::function<bool()> present) { m_antAdapterPresent = std::move(present); }
    // Offers the rides not stored to the database again.
    void setUnstoredRidesStore(std::function<void()> store) { m_storeUnstoredRides = std::move(store); }

    // The rider's "Try Again" for the rides not stored.
    Q_INVOKABLE void storeUnstoredRides();

public slots:
    void retryFailedUploads();
    // databaseWaiting: the activity database was held at the start and is not
    // open yet; ridesWaiting: saves that wait for it to take their ride.
    void setRideStorage(bool databaseWaiting, int ridesWaiting);
    // What unstoredRidesNotice says; empty when no ride waits.
    void setUnstoredRides(const QString& notice);
    void handleUserAntProfileChanged(const velomira::config::FullUserProfile& profile);
    void handleLiveSessionsChanged(const std::vector<velomira::model::LiveSession>& sessions);
    void handleUploadFailed();
    // anyUploaded: the recovery finished at least one ride now.
    void handleUploadsFinished(bool anyUploaded);
    void handleSensorFound(int deviceNumber, velomira::ant::AntSensorType sensorType);
    void handleHeartRateReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int value);
    void handlePowerReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int value);
    void handleCadenceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int value);
    void handleWheelSpeedReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int value);
    void handleAntAdapterPresentChanged();

signals:
    void ridersChanged();
    void retryUploadsVisibleChanged();
    void retryUploadsEnabledChanged();
    void rideStorageNoticeChanged();
    void unstoredRidesNoticeChanged();
    void retryUploadsResult(QString title, QString message, bool isError);

private:
    const velomira::config::SensorConfiguration& entryFor(velomira::ant::AntSensorType type) const;
    bool matches(int deviceNumber, velomira::ant::AntSensorType type) const;
    void lightReading(SensorLightIndicator* light, int value, const QString& unit);
    void updateUploadState();
    void reportManualRetryResultIfPending(bool uploadedNow);
    void connectHub(velomira::sensor::ISensorHub* hub);

    UploadRecoveryAccess m_uploads;
    std::function<bool()> m_antAdapterPresent;
    std::function<void()> m_storeUnstoredRides;
    QString m_websiteBase;
    velomira::config::SensorConfiguration m_hrEntry, m_cadenceEntry, m_speedEntry, m_powerEntry, m_trainerEntry;
    SensorLightIndicator* m_hr;
    SensorLightIndicator* m_power;
    SensorLightIndicator* m_cadence;
    SensorLightIndicator* m_speed;
    SensorLightIndicator* m_trainer;
    int m_ridersOnline = -1;
    int m_ridersRiding = 0;
    bool m_retryUploadsVisible = false;
    bool m_retryUploadsEnabled = true;
    bool m_manualRetryPending = false;
    QString m_rideStorageNotice;
    QString m_unstoredRidesNotice;
};

} // namespace velomira::ridudegui
