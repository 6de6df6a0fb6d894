#pragma once

#include "ant/abstractantcentraldispatch.h"
#include "ant/antbroadcastmessage.h"
#include "ant/antsdk.h"
#include "ant/channelid.h"
#include "model/ridephysics.h"
#include "sensor/productinformation.h"

#include <QByteArray>

#include <memory>
#include <optional>

class VelomiraSettings;

namespace velomira::ant {

class AntSdkWrapper;
class AntContinuousScanningChannelHandler;
class ContinuousScanningSendChannel;
class AntMessageDemuxer;

// The ANT hub: owns the SDK wrapper, the scanning channel, the two send
// channels and the demultiplexer, keeps trying to open a stick until one is
// there, scans whenever it is ready, and steers the paired FE-C trainer.
class ContinuousScanningAntCentralDispatch : public AbstractAntCentralDispatch
{
    Q_OBJECT
public:
    // The channel numbers and the network key are read once, here.
    explicit ContinuousScanningAntCentralDispatch(VelomiraSettings& settings, QObject* parent = nullptr);
    // With another ANT SDK, such as the fake stick of the tests.
    ContinuousScanningAntCentralDispatch(VelomiraSettings& settings, std::shared_ptr<AntSdk> sdk,
                                         QObject* parent = nullptr);
    ~ContinuousScanningAntCentralDispatch() override;

    bool antAdapterPresent() const;
    bool hasSeenSmartTrainer(int deviceNumber) const;
    bool searchForSensors();
    void hookupSendChannel(ContinuousScanningSendChannel* sendChannel);

signals:
    void antAdapterPresentChanged();
    void feCDevicePairingFailure(int deviceNumber);
    void productInformationReceived(velomira::ant::ChannelId channelId,
                                    velomira::ant::ProductInformation productInformation);
    void sensorFound(int deviceNumber, velomira::ant::AntSensorType sensorType);

public slots:
    void initialize();
    bool openScanningChannel();
    void closeAllChannels();
    void close();
    void pairWithDevice(int deviceNumber);
    void unpairFromDevice(int deviceNumber);
    void setWeight(int deviceNumber, double cyclistWeightInKilograms, double bikeWeightInKilograms);
    void setSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistanceCoefficient,
                  double frontalArea);
    void setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface);
    void setTargetPower(int deviceNumber, double powerInWatts);

private slots:
    void onAntSdkWrapperStateChanged();
    void onBroadcastMessageReceived(velomira::ant::AntBroadcastMessage message);
    void onExtendedAcknowledgedMessageToSend(velomira::ant::ChannelId channelId, QByteArray bytes);

private:
    // What the ride engine last told the paired trainer, so a trainer handler
    // made anew after the scanning channel was lost can be brought back to it.
    struct TrainerCommands
    {
        std::optional<std::pair<double, double>> weight;
        std::optional<std::tuple<double, velomira::model::crr, double>> slope;
        std::optional<double> targetPower;
        std::optional<velomira::model::RoadSurface> roadSurface;
    };

    void onScanningChannelClosedPrematurely();
    void onSensorFound(int deviceNumber, AntSensorType sensorType);
    void rememberFor(int deviceNumber, const std::function<void(TrainerCommands&)>& change);

    AntSdkWrapper* m_wrapper;
    AntContinuousScanningChannelHandler* m_scanningChannel;
    ContinuousScanningSendChannel* m_sendChannel;
    ContinuousScanningSendChannel* m_pairedFeCSendChannel;
    ChannelId m_pairedFeCChannelId;
    AntMessageDemuxer* m_demuxer;
    int m_openingAttempts = 0;

    bool m_trainerPaired = false;
    bool m_trainerLost = false;
    TrainerCommands m_trainerCommands;
};

} // namespace velomira::ant
