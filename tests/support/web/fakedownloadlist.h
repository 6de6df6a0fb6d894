#pragma once

#include "tests/support/web/fakewebservice.h"

#include <QHash>
#include <QList>
#include <QString>

namespace velomira::test {

// The service's download lists, kept per account: answers the download list
// request of an account, registers new downloads and removes them, so a
// client sees its own changes. Installs itself on a fake web service, which
// must outlive it.
class FakeDownloadList
{
public:
    struct Record
    {
        int id;
        int userId;
        int rideId;
        QString rideName;
        int videoFileId;
        QString computerId;
        bool shared = false;
    };

    explicit FakeDownloadList(FakeWebService& service);

    int add(int userId, int rideId, const QString& rideName, int videoFileId, const QString& computerId,
            bool shared = false);
    QList<Record> recordsOf(int userId) const;

    QList<Record> records;
    // The ride a registered video file belongs to (the registration names only the file).
    QHash<int, std::pair<int, QString>> rideOfVideoFile;
    bool refuseRemovals = false;
    // The list answers this late (the answer is made when the request comes).
    int listDelayMs = 0;

private:
    int m_nextId = 900;
};

} // namespace velomira::test
