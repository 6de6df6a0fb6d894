#pragma once

#include "ridudegui/settings/settingspane.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

namespace velomira::network {
class IntervalsIcuClient;
class ThirdPartyUploadClient;
class VelomiraAccountHandler;
} // namespace velomira::network

namespace velomira::ridudegui {

// The Integrations pane: whether rides go to Strava, TrainingPeaks and
// intervals.icu, their disconnection, and the intervals.icu key.
//
// The key is write-only from the pane: the field holds only what the rider
// types, and a stored key is shown as "saved", never as its text.
class IntegrationsPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(bool stravaConnected READ stravaConnected NOTIFY stateChanged)
    Q_PROPERTY(QString stravaStatusHtml READ stravaStatusHtml NOTIFY stateChanged)
    Q_PROPERTY(bool trainingPeaksConnected READ trainingPeaksConnected NOTIFY stateChanged)
    Q_PROPERTY(QString trainingPeaksStatusHtml READ trainingPeaksStatusHtml NOTIFY stateChanged)
    Q_PROPERTY(QString intervalsIcuApiKey READ intervalsIcuApiKey WRITE setIntervalsIcuApiKey NOTIFY
                   intervalsIcuApiKeyChanged)
    Q_PROPERTY(bool intervalsIcuConnected READ intervalsIcuConnected NOTIFY stateChanged)
    Q_PROPERTY(QString intervalsIcuStatusHtml READ intervalsIcuStatusHtml NOTIFY intervalsIcuStatusHtmlChanged)
    Q_PROPERTY(bool intervalsIcuTestInFlight READ intervalsIcuTestInFlight NOTIFY intervalsIcuTestInFlightChanged)
    // While a connection waits for the rider in the browser: the address it
    // waits at, shown beside the waiting state; empty otherwise.
    Q_PROPERTY(QString stravaWaitingAddress READ stravaWaitingAddress NOTIFY waitingAddressChanged)
    Q_PROPERTY(QString trainingPeaksWaitingAddress READ trainingPeaksWaitingAddress NOTIFY waitingAddressChanged)

public:
    static constexpr std::chrono::milliseconds kDefaultTestTimeout{20000};

    IntegrationsPaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                            velomira::network::ThirdPartyUploadClient* strava,
                            velomira::network::ThirdPartyUploadClient* trainingPeaks,
                            velomira::network::IntervalsIcuClient* intervalsIcu, QObject* parent = nullptr);

    // How long a key test may wait for intervals.icu before it counts as failed.
    void setTestTimeout(std::chrono::milliseconds timeout) { m_testTimer.setInterval(timeout); }

    // The connections belong to a rider's profile, so nothing connects while no one is signed in.
    bool signedIn() const;
    bool stravaConnected() const;
    QString stravaStatusHtml() const;
    bool trainingPeaksConnected() const;
    QString trainingPeaksStatusHtml() const;
    QString intervalsIcuApiKey() const { return m_typedKey; }
    bool intervalsIcuConnected() const;
    QString intervalsIcuStatusHtml() const { return m_statusHtml; }
    bool intervalsIcuTestInFlight() const { return m_testInFlight; }
    QString stravaWaitingAddress() const { return m_stravaWaitingAddress; }
    QString trainingPeaksWaitingAddress() const { return m_trainingPeaksWaitingAddress; }

    Q_INVOKABLE void connectStrava();
    Q_INVOKABLE void connectTrainingPeaks();
    Q_INVOKABLE void disconnectStrava();
    Q_INVOKABLE void disconnectTrainingPeaks();
    Q_INVOKABLE void disconnectIntervalsIcu();
    Q_INVOKABLE void saveIntervalsIcuApiKey();
    Q_INVOKABLE void testIntervalsIcuConnection();

    static QString keySavedHtml();
    static QString testPassedHtml();
    static QString emptyKeyHtml();
    static QString testFailedHtml(const QString& failure);

public slots:
    void refreshStateAfterAuth();
    void confirmStravaDisconnect();
    void confirmTrainingPeaksDisconnect();
    void confirmIntervalsIcuDisconnect();
    void setIntervalsIcuApiKey(const QString& key);
    void refreshAll() override;

signals:
    void stateChanged();
    void intervalsIcuApiKeyChanged();
    void intervalsIcuStatusHtmlChanged();
    void intervalsIcuTestInFlightChanged();
    void waitingAddressChanged();
    void requestStravaConnect();
    void requestTrainingPeaksConnect();
    void requestStravaDisconnectConfirm();
    void requestTrainingPeaksDisconnectConfirm();
    void requestIntervalsIcuDisconnectConfirm();
    // A service refused to withdraw its grant; the text is plain, for a message box.
    void disconnectFailed(const QString& serviceName, const QString& message);

private:
    void setStatus(const QString& html);
    void clearTypedKey();
    void endTest(const QString& statusHtml);
    void disconnectClient(velomira::network::ThirdPartyUploadClient* client, const QString& serviceName);
    void setWaitingAddress(QString& address, const QString& value);

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    QPointer<velomira::network::ThirdPartyUploadClient> m_strava;
    QPointer<velomira::network::ThirdPartyUploadClient> m_trainingPeaks;
    QPointer<velomira::network::IntervalsIcuClient> m_intervalsIcu;
    QString m_typedKey;
    QString m_statusHtml;
    QString m_stravaWaitingAddress;
    QString m_trainingPeaksWaitingAddress;
    bool m_testInFlight = false;
    QTimer m_testTimer;
    QMetaObject::Connection m_testSucceeded;
    QMetaObject::Connection m_testFailed;
};

} // namespace velomira::ridudegui
