#pragma once

#include "importer/customcourserequests.h"
#include "util/net/loguploader.h"

namespace velomira::network {

using velomira::model::RealLifeVideo;

class VelomiraApiClient;

// The custom-course requests of the custom course manager, sent by the web
// API client.
class ApiCustomCourseRequests : public velomira::util::CustomCourseRequests
{
public:
    explicit ApiCustomCourseRequests(VelomiraApiClient& client);

    void requestCustomCourses(const RealLifeVideo& rlv, QObject* context,
                              std::function<void(const std::vector<model::Course>&)> done) override;
    void saveCustomCourse(const RealLifeVideo& rlv, const model::Course& course, QObject* context,
                          std::function<void(bool statusOk)> done) override;
    void deleteCustomCourse(const model::Course& course, QObject* context, std::function<void()> done) override;
    void requestResumableRide(const RealLifeVideo& rlv, QObject* context,
                              std::function<void(const velomira::util::ResumableRideAnswer&)> done) override;

private:
    VelomiraApiClient& m_client;
};

// The storage addresses of the service's answer to a log upload, in its order.
QList<QString> logUploadUrls(const QByteArray& answer);
// The log uploader's source of upload addresses: POST "/api/user/logupload-urls".
velomira::util::LogUploader::UploadUrlProvider logUploadUrlProvider(VelomiraApiClient& client);

// Makes the client the sink of remote log lines (level 0) and of error
// reports; they may be logged on any thread and are sent on the client's.
void registerRemoteLogSinks(VelomiraApiClient& client);

} // namespace velomira::network
