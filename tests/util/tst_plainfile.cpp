// The opener that the credential file, the notes of rides to store and the
// auto-save copies are read through: what stands at the path is read only
// when it is a plain file, never through a link, without waiting for a pipe's
// other end and never past the cap.
#include "util/plainfile.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using velomira::util::PlainFile;
using Refusal = velomira::util::PlainFile::Refusal;

class TestPlainFile : public QObject
{
    Q_OBJECT

private slots:
    void readsOnlyAPlainFile_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("a plain file") << "file" << int(Refusal::None) << QByteArray("{\"ride\":1}");
        QTest::newRow("an empty file") << "empty" << int(Refusal::None) << QByteArray();
        QTest::newRow("a file at the cap") << "at cap" << int(Refusal::None) << QByteArray(64, 'x');
        QTest::newRow("a file past the cap") << "past cap" << int(Refusal::TooLarge) << QByteArray();
        QTest::newRow("nothing") << "none" << int(Refusal::Absent) << QByteArray();
        QTest::newRow("a link to a plain file") << "link" << int(Refusal::NotAFile) << QByteArray();
        QTest::newRow("a link to /dev/zero") << "zero" << int(Refusal::NotAFile) << QByteArray();
        QTest::newRow("a pipe") << "fifo" << int(Refusal::NotAFile) << QByteArray();
        QTest::newRow("a folder") << "folder" << int(Refusal::NotAFile) << QByteArray();
    }

    void readsOnlyAPlainFile()
    {
        QFETCH(QString, plant);
        QFETCH(int, refusal);
        QFETCH(QByteArray, content);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("planted"));
        const QString target = folder.filePath(QStringLiteral("target"));
        const auto write = [](const QString& at, const QByteArray& bytes) {
            QFile file(at);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        if (plant == "file" || plant == "empty" || plant == "at cap")
            QVERIFY(write(path, content));
        else if (plant == "past cap")
            QVERIFY(write(path, QByteArray(65, 'x')));
        else if (plant == "link")
            QVERIFY(write(target, "{}") && QFile::link(target, path));
        else if (plant == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (plant == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (plant == "folder")
            QVERIFY(QDir().mkpath(path));

        // Should the open of the pipe ever wait, its other end is opened so that the test ends (and fails).
        QSemaphore ended;
        std::atomic<bool> waited = false;
        std::unique_ptr<QThread> rescue(QThread::create([&ended, &waited, path] {
            if (ended.tryAcquire(1, 10000))
                return;
            waited = true;
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }));
        rescue->start();
        Refusal why = Refusal::Failed;
        const QByteArray read = PlainFile::read(path, 64, &why);
        ended.release();
        rescue->wait();

        QVERIFY(!waited);
        QCOMPARE(int(why), refusal);
        QCOMPARE(read, content);
        // What a link pointed at is left as it was.
        if (plant == "link") {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("{}"));
        }
    }

    // The owner and mode of what was opened are told before anything is read, for a caller that checks them.
    void tellsWhatItOpened()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("own"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("secret");
        file.close();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        PlainFile plain(path);
        QVERIFY(plain.isOpen());
        QCOMPARE(plain.status().st_uid, ::geteuid());
        QCOMPARE(plain.status().st_mode & 0777, mode_t(0600));
        QCOMPARE(plain.readAll(1024), QByteArray("secret"));
    }
};

QTEST_GUILESS_MAIN(TestPlainFile)
#include "tst_plainfile.moc"
