/*
 * Answers three download endpoints of the fake service from one list of records, so that an added
 * or removed download shows in the next list request. The constructor installs the handlers, which
 * read the public fields at each request; a test can therefore change records, delay or refusal
 * between requests. FakeWebService::answer() looks for an override first, so setBody() or
 * setStatus() on one of these endpoints hides its handler until clearAnswer().
 */
#include "tests/support/web/fakedownloadlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::test {

namespace {

// Counts path segments from 0: index 2 of "/api/download/42/delete" is 42. A missing or
// non-numeric segment gives 0.
int numberInPath(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index).toInt();
}

} // namespace

FakeDownloadList::FakeDownloadList(FakeWebService& service)
{
    // The handlers capture this, so the object must stay alive and in place while the service can
    // still call them.
    service.setHandler(QStringLiteral("requestPreDownloads"), [this](const FakeHttpRequest& request) {
        QJsonArray rides;
        for (const Record& record : recordsOf(numberInPath(request.path, 2)))
            rides.append(QJsonObject{{QStringLiteral("downloadedRideID"), record.id},
                                     {QStringLiteral("rideID"), record.rideId},
                                     {QStringLiteral("rideName"), record.rideName},
                                     {QStringLiteral("videoFileID"), record.videoFileId},
                                     {QStringLiteral("computerID"), record.computerId},
                                     {QStringLiteral("shared"), record.shared ? 1 : 0}});
        FakeHttpResponse response = FakeHttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("downloadedRides"), rides}}).toJson(QJsonDocument::Compact));
        response.delayMs = listDelayMs;
        return response;
    });
    service.setHandler(QStringLiteral("addDownload"), [this](const FakeHttpRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const int videoFileId = body.value(QStringLiteral("videoFileID")).toInt();
        // A video file not entered in rideOfVideoFile is still recorded, with ride id -1 and no
        // name.
        const auto ride = rideOfVideoFile.value(videoFileId, {-1, QString()});
        add(body.value(QStringLiteral("userID")).toInt(), ride.first, ride.second, videoFileId,
            body.value(QStringLiteral("computerID")).toString());
        return FakeHttpResponse::json("{}");
    });
    service.setHandler(QStringLiteral("removeDownload"), [this](const FakeHttpRequest& request) {
        // A refused removal leaves the records as they were, so the download stays in the list.
        if (refuseRemovals)
            return FakeHttpResponse::json("{}", 500);
        const int id = numberInPath(request.path, 2);
        // Removing an unknown id changes nothing and is answered like a success.
        records.removeIf([id](const Record& record) { return record.id == id; });
        return FakeHttpResponse::json("{}");
    });
}

int FakeDownloadList::add(int userId, int rideId, const QString& rideName, int videoFileId, const QString& computerId,
                          bool shared)
{
    // The record takes the current number and the return statement then moves it on, so the caller
    // gets the id just stored: 900 first, then 901. Ids of removed records do not come back.
    records.append(Record{m_nextId, userId, rideId, rideName, videoFileId, computerId, shared});
    return m_nextId++;
}

QList<FakeDownloadList::Record> FakeDownloadList::recordsOf(int userId) const
{
    QList<Record> found;
    for (const Record& record : records) {
        if (record.userId == userId)
            found.append(record);
    }
    return found;
}

} // namespace velomira::test
