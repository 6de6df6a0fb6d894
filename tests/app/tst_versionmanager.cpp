/*
 * Runs the update step of an application start against a real SQLite file and a small ride cache,
 * both in a temporary folder made for each test. A test stores a version with VersionManager, lets
 * UpdateActionManager compare it with another one, and then reads the database row and looks which
 * cache files are left. A different number or build time, downgrades included, rewrites the row
 * and sweeps the cache. When the row is current or cannot be written, the cache stays. The
 * expected log messages are part of the checks, because an announced message that does not come
 * fails the test.
 */
#include "app/versionmanager.h"
#include "ride/storage/databasemanager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using velomira::config::Version;
using namespace velomira::util;

class TestVersionManager : public QObject
{
    Q_OBJECT

private:
    // Declared before the database so that it is destroyed after it: the folder holds the open
    // database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_database;

    static Version version(int minor, const QDateTime& built = QDateTime(QDate(2026, 11, 17), QTime(21, 48, 29), Qt::UTC))
    {
        return Version(2, minor, 0, 120, built);
    }
    void touch(const QString& relative)
    {
        const QString path = m_dir->filePath("cache/" + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    bool exists(const QString& relative) const { return QFile::exists(m_dir->filePath("cache/" + relative)); }
    // Returns an empty list when the table is missing or has no row. Comparisons through value()
    // or mid() then fail as ordinary comparisons, while at() needs the row to be there.
    QStringList row()
    {
        QSqlQuery query(m_database->db());
        if (!query.exec("SELECT id, version, build_datetime, last_updated FROM app_version") || !query.next())
            return {};
        return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).toString()};
    }
    // The sweep takes the two .rlvdat files directly in rlv. The text file and the .rlvdat file
    // one folder deeper are there to show that it goes by suffix and does not descend.
    void fillCache()
    {
        touch("rlv/a.rlvdat");
        touch("rlv/b.rlvdat");
        touch("rlv/keep.txt");
        touch("rlv/sub/c.rlvdat");
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_database = std::make_unique<DatabaseManager>(m_dir->filePath("velomira.db"));
        QVERIFY(m_database->db().isOpen());
    }
    void cleanup()
    {
        // The database is closed before its folder is deleted, and the manager is gone before the
        // global shutdown runs.
        m_database.reset();
        DatabaseManager::globalShutdownDatabase();
        m_dir.reset();
    }

    void firstRunInsertsAndSweeps()
    {
        fillCache();
        VersionManager manager(*m_database, nullptr);
        QTest::ignoreMessage(QtDebugMsg, "Version update noticed, emptying rides cache.");
        UpdateActionManager().performUpdateActions(manager, version(3), m_dir->filePath("cache"));
        // The fourth column, last_updated, is left out of the comparison because it has no fixed
        // value to compare with.
        QCOMPARE(row().mid(0, 3), QStringList({"1", "2.3.0.120", "2026-11-17T21:48:29Z"}));
        QVERIFY(!exists("rlv/a.rlvdat"));
        QVERIFY(!exists("rlv/b.rlvdat"));
        QVERIFY(exists("rlv/keep.txt"));
        QVERIFY(exists("rlv/sub/c.rlvdat"));
    }

    void sameVersionChangesNothing()
    {
        VersionManager manager(*m_database, nullptr);
        QVERIFY(manager.storeCurrentVersion(version(3)));
        // A marker no real update would write: if it is still there afterwards, the row was not
        // touched.
        QSqlQuery(m_database->db()).exec("UPDATE app_version SET last_updated = 'then'");
        fillCache();
        QTest::ignoreMessage(QtDebugMsg, "No version update.");
        UpdateActionManager().performUpdateActions(manager, version(3), m_dir->filePath("cache"));
        QCOMPARE(row().value(3), QStringLiteral("then"));
        QVERIFY(exists("rlv/a.rlvdat"));
    }

    void changes_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QDateTime>("built");
        QTest::newRow("other build time") << 3 << QDateTime(QDate(2026, 11, 18), QTime(8, 0), Qt::UTC);
        QTest::newRow("newer") << 4 << QDateTime(QDate(2026, 11, 17), QTime(21, 48, 29), Qt::UTC);
        QTest::newRow("downgrade") << 2 << QDateTime(QDate(2026, 11, 17), QTime(21, 48, 29), Qt::UTC);
    }
    void changes()
    {
        QFETCH(int, minor);
        QFETCH(QDateTime, built);
        VersionManager manager(*m_database, nullptr);
        QVERIFY(manager.storeCurrentVersion(version(3)));
        fillCache();
        UpdateActionManager().performUpdateActions(manager, version(minor, built), m_dir->filePath("cache"));
        QVERIFY(!exists("rlv/a.rlvdat"));
        // The version text does not contain the build time, so for the "other build time" row this
        // equals the old value. The next comparison is the one that shows its update.
        QCOMPARE(row().value(1), version(minor).toString());
        QCOMPARE(row().value(2), built.toString(Qt::ISODate));
        // Storing the same version again returns false, which means that nothing changed.
        QVERIFY(!manager.storeCurrentVersion(version(minor, built)));
    }

    void closedDatabaseKeepsTheCache()
    {
        // With the database closed, storing returns false just as it does for an unchanged
        // version. The update step takes that as no update, so the cache is kept.
        m_database->db().close();
        VersionManager manager(*m_database, nullptr);
        QVERIFY(!manager.storeCurrentVersion(version(3)));
        fillCache();
        QTest::ignoreMessage(QtDebugMsg, "No version update.");
        UpdateActionManager().performUpdateActions(manager, version(3), m_dir->filePath("cache"));
        QVERIFY(exists("rlv/a.rlvdat"));
    }

    // Another program writing the file at the start does not hold the start:
    // the row and the sweep wait for the next start. The connection's wait
    // is far longer than the test, so a write that waits shows.
    void heldDatabaseKeepsTheCacheWithoutWaiting()
    {
        VersionManager manager(*m_database, nullptr);
        QVERIFY(manager.storeCurrentVersion(version(2)));
        // 120000 ms is twice the limit of 60000 ms checked below. A write that waited for the lock
        // would therefore overrun it clearly.
        QVERIFY(QSqlQuery(m_database->db()).exec("PRAGMA busy_timeout = 120000"));
        {
            // The block ends the life of this connection object before removeDatabase(), since Qt
            // warns about a connection that is removed while still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(m_dir->filePath("velomira.db"));
            QVERIFY(other.open());
            // Takes SQLite's write lock without writing anything, and holds it until the rollback.
            QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
            fillCache();
            QElapsedTimer elapsed;
            elapsed.start();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("locked"));
            QTest::ignoreMessage(QtDebugMsg, "No version update.");
            UpdateActionManager().performUpdateActions(manager, version(3), m_dir->filePath("cache"));
            QVERIFY2(elapsed.elapsed() < 60000, qPrintable(QString::number(elapsed.elapsed())));
            QVERIFY(exists("rlv/a.rlvdat"));
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase("another program");
        QCOMPARE(row().at(1), version(2).toString());
        // Free again, the next start does what this one could not.
        QVERIFY(manager.storeCurrentVersion(version(3)));
        QCOMPARE(row().at(1), version(3).toString());
    }

    void failingStatementIsAWarning()
    {
        // Without its table the statement itself fails. That must show as a warning naming the
        // table and as a false return value.
        QSqlQuery(m_database->db()).exec("DROP TABLE app_version");
        VersionManager manager(*m_database, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("app_version"));
        QVERIFY(!manager.storeCurrentVersion(version(3)));
    }
};

QTEST_GUILESS_MAIN(TestVersionManager)
#include "tst_versionmanager.moc"
