#pragma once

#include "ride/session/ridesessionservices.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace velomira::network {
class ThirdPartyUploader;
class UploadClient;
class UploadsInFlight;
class VelomiraAccountHandler;
class VelomiraApiClient;
class VmraUploader;
}

namespace velomira::ride {
class ActivityDatabase;
}

namespace velomira::util {

class RideSaver;
class UnstoredRides;
class UploadManager;

// The long-lived side of saving and uploading rides, as the composition root
// builds it: the uploaders every ride saver and the queue merger share, the
// upload recovery with uploaders of its own, and the record of the uploads
// running now, which both sets consult. It is also the ride run's saver
// factory. Lives on the GUI thread for the life of the application.
class ActivityUploadServices : public QObject, public velomira::ride::RideSaverFactory
{
    Q_OBJECT

public:
    ActivityUploadServices(velomira::ride::ActivityDatabase& activityDatabase,
                           velomira::network::VelomiraApiClient& apiClient,
                           velomira::network::VelomiraAccountHandler& accountHandler,
                           velomira::network::UploadClient& stravaClient,
                           velomira::network::UploadClient& trainingPeaksClient,
                           velomira::network::UploadClient& intervalsIcuClient, QObject* parent = nullptr);
    ~ActivityUploadServices() override;

    velomira::network::VmraUploader& vmraUploader() { return *m_vmraUploader; }
    velomira::network::ThirdPartyUploader& stravaUploader() { return *m_stravaUploader; }
    velomira::network::ThirdPartyUploader& trainingPeaksUploader() { return *m_trainingPeaksUploader; }
    velomira::network::ThirdPartyUploader& intervalsIcuUploader() { return *m_intervalsIcuUploader; }
    UploadManager& uploadManager() { return *m_uploadManager; }

    // Called with the ride's id when a whole course was ridden in full.
    void setRideCompletedHandler(std::function<void(int)> handler) { m_rideCompleted = std::move(handler); }

    // For every uploader, shared and the recovery's: the clock a service's
    // Retry-After is held against, and how long a request may show no
    // progress. Tests shorten both.
    void setClock(const std::function<QDateTime()>& nowUtc);
    void setStallInterval(int milliseconds);

    // Every saver made from now on keeps a ride the database does not take
    // in copyFolder (the auto-save folder) and hands it to keeper until it is
    // stored, the ride queue's savers as the Saving window's.
    void keepUnstoredRides(UnstoredRides* keeper, const QString& copyFolder);

    // A new saver without parent, wired to the shared uploaders; the caller owns it.
    std::unique_ptr<RideSaver> createRideSaver();

    velomira::ride::RideSaverInterface* createActivitySaver() override;
    velomira::model::ActivityMetaData
    createActivityMetaData(const velomira::ride::EndRunDialogArguments& arguments) override;

private:
    velomira::ride::ActivityDatabase& m_activityDatabase;
    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::network::UploadsInFlight* m_uploadsInFlight;
    velomira::network::VmraUploader* m_vmraUploader;
    velomira::network::ThirdPartyUploader* m_stravaUploader;
    velomira::network::ThirdPartyUploader* m_trainingPeaksUploader;
    velomira::network::ThirdPartyUploader* m_intervalsIcuUploader;
    UploadManager* m_uploadManager;
    std::function<void(int)> m_rideCompleted;
    QPointer<UnstoredRides> m_unstoredRides;
    QString m_copyFolder;
};

} // namespace velomira::util
