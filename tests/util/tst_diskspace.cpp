#include "util/diskspace.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace velomira::util;

class TestDiskSpace : public QObject
{
    Q_OBJECT

private slots:
    // A file that is not there yet, in folders not made yet, is measured on
    // the disk that would hold it.
    void messageNamesTheDiskTheFileAndTheSpaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Rides/2026/ride.fit");
        const QStorageInfo storage(dir.path());
        const QString text = diskFullMessage(path, 1'500'000);
        QVERIFY2(text.startsWith("The disk " + storage.rootPath()), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path) + " needs 1.5 MB more, and "), qPrintable(text));
        QVERIFY(text.endsWith(" is free."));
        // Other programs write meanwhile: the same disk, not the same byte count.
        QVERIFY(freeDiskSpace(path) > 0);
        QVERIFY(diskFullMessage(path, 0).contains(QDir::toNativeSeparators(path) + " cannot be written, and "));
    }

    void aDiskIsFullForWhatItCannotHold()
    {
        QTemporaryDir dir;
        const qint64 free = freeDiskSpace(dir.path());
        QVERIFY(free > 1024 * 1024);
        QVERIFY(!lacksDiskSpace(dir.filePath("a.dat"), 80));
        QVERIFY(lacksDiskSpace(dir.filePath("a.dat"), free * 1000));
    }
};

QTEST_GUILESS_MAIN(TestDiskSpace)
#include "tst_diskspace.moc"
