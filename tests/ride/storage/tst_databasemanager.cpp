/*
 * Checks how a database file is opened, migrated, checked for damage, salvaged and shared, each
 * test working on its own file in a temporary directory. Constructing a DatabaseManager does most
 * of this work, so a typical test prepares a file, constructs a manager on it and inspects the
 * schema, the rides and the files left beside it. The damage tests first write rides, close the
 * connection, find the table pages by reading SQLite's file format, change a few bytes, and work
 * out which rides must survive. The open connection is shared by the whole process, so
 * globalShutdownDatabase() has to come before a file is edited or started on again.
 */
#include "model/activitymetadata.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using velomira::util::DatabaseManager;
using namespace velomira::test;

namespace {

// Resource path in front of each script name. The migration table stores the full path, so
// prepared records must include it.
const QString kMigrations = QStringLiteral(":/database/migrations/sql/");

// Gives the bare names of the scripts recorded as successful, in the order they were recorded,
// which need not be the order of their names. Records with another success value are skipped, and
// without a migration table the list is empty.
QStringList recordedScripts(QSqlDatabase& db)
{
    QStringList scripts;
    QSqlQuery query(db);
    query.exec("SELECT filename, success FROM migration ORDER BY id");
    while (query.next()) {
        if (query.value(1).toInt() == 1)
            scripts.append(query.value(0).toString().section('/', -1));
    }
    return scripts;
}

QStringList columns(QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (query.next())
        names.append(query.value(1).toString());
    return names;
}

// Page numbers of the leaves of a table whose root is an interior page.
QList<int> leafPages(const QByteArray& file, int pageSize, int rootPage)
{
    // Pages are numbered from 1, so with 4096-byte pages page 3 starts at 8192. On page 1 the
    // b-tree header follows the 100-byte file header.
    const int at = (rootPage - 1) * pageSize + (rootPage == 1 ? 100 : 0);
    QList<int> leaves;
    // 0x05 marks an interior table page. A table small enough to fit on its root page has type
    // 0x0D instead and gives an empty list, which is why callers check the number of leaves. Only
    // one level is followed, so the children are taken to be leaves.
    if (quint8(file.at(at)) != 0x05)
        return leaves;
    // SQLite stores its numbers with the high byte first. The casts to unsigned keep bytes above
    // 0x7F from being sign-extended.
    auto u16 = [&file](int offset) { return (quint8(file.at(offset)) << 8) | quint8(file.at(offset + 1)); };
    auto u32 = [&file](int offset) {
        return int((quint32(quint8(file.at(offset))) << 24) | (quint32(quint8(file.at(offset + 1))) << 16)
                   | (quint32(quint8(file.at(offset + 2))) << 8) | quint32(quint8(file.at(offset + 3))));
    };
    const int cells = u16(at + 3);
    // Cell offsets count from the start of the page and not from the b-tree header, which makes a
    // difference on page 1.
    const int pageStart = (rootPage - 1) * pageSize;
    // An interior header takes 12 bytes, followed by one two-byte offset for each cell. Each cell
    // begins with the four-byte number of its left child, so the leaves come out in key order.
    for (int i = 0; i < cells; ++i)
        leaves.append(u32(pageStart + u16(at + 12 + 2 * i)));
    leaves.append(u32(at + 8)); // the right-most child
    return leaves;
}

// The rowids stored on a table leaf page, read from its cells.
QList<qint64> rowidsOfLeaf(const QByteArray& file, int pageSize, int page)
{
    const int pageStart = (page - 1) * pageSize;
    const int at = pageStart + (page == 1 ? 100 : 0);
    QList<qint64> rowids;
    // 0x0D marks a table leaf. Any other page gives an empty list, not rowids read from unrelated
    // bytes.
    if (quint8(file.at(at)) != 0x0D)
        return rowids;
    auto u16 = [&file](int offset) { return (quint8(file.at(offset)) << 8) | quint8(file.at(offset + 1)); };
    // Decodes a SQLite varint and moves the offset past it: seven bits a byte, high group first,
    // with the top bit set while more follow. The bytes 0x81 0x48 give (1 << 7) | 0x48 = 200.
    auto varint = [&file](int& offset) {
        qint64 value = 0;
        for (int i = 0; i < 9; ++i) {
            const quint8 byte = quint8(file.at(offset++));
            // The ninth byte has no continuation bit and contributes all eight of its bits, which
            // makes 64 in total.
            if (i == 8)
                return (value << 8) | byte;
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                break;
        }
        return value;
    };
    const int cells = u16(at + 3);
    // A leaf header takes 8 bytes, not 12, before the cell offsets. A leaf cell holds the payload
    // size, then the rowid; the size is decoded only to step over it.
    for (int i = 0; i < cells; ++i) {
        int offset = pageStart + u16(at + 8 + 2 * i);
        varint(offset); // the payload's size
        rowids.append(varint(offset));
    }
    return rowids;
}

// Every script in the order it has to run, which is also the order of the names. A new migration
// must be added here, and the tests that address scripts by index or list the expected order need
// a look as well.
const QStringList kAllScripts = {"V_20190223_01_initial_tables.sql",
                                 "V_20190827_01_app_version.sql",
                                 "V_20250312_01_alter_activity_meta_data.sql",
                                 "V_20260911_01_activity_upload_attempts.sql",
                                 "V_20261016_01_activity_training_session.sql",
                                 "V_20261217_01_activity_upload_not_before.sql",
                                 "V_20261228_01_activity_upload_hold_seconds.sql"};

} // namespace

// Each test has a directory of its own, but the database connection belongs to the process. Where
// a test simulates a restart, it lets its manager go, shuts the connection down and constructs
// another manager.
class TestDatabaseManager : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString dbPath() const { return m_dir->filePath("velomira.db"); }

    // A connection of its own, outside the manager's, for preparing files.
    void withSideConnection(const QString& path, const std::function<void(QSqlDatabase&)>& work)
    {
        {
            // The handle lives in an inner block, since a connection may be removed only after its
            // last handle and query are gone. For the same reason work must not let a query
            // outlive its call.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("side");
    }

    // The upload table's first page, numbered from 1 as SQLite does; 0 when unread.
    int uploadTableRootPage()
    {
        int root = 0;
        // Works on a closed database: the callers shut the manager's connection down first, so the
        // page number fits the bytes they read next.
        withSideConnection(dbPath(), [&root](QSqlDatabase& db) {
            QSqlQuery query(db);
            if (query.exec("SELECT rootpage FROM sqlite_master WHERE name = 'activity_upload'") && query.next())
                root = query.value(0).toInt();
        });
        return root;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Without this the next test's manager would take over the connection to this test's file.
    void cleanup() { DatabaseManager::globalShutdownDatabase(); }

    void freshFileGetsTheWholeSchema()
    {
        {
            DatabaseManager manager(dbPath());
            QVERIFY(manager.db().isOpen());
            QCOMPARE(recordedScripts(manager.db()), kAllScripts);
            QVERIFY(columns(manager.db(), "activity_upload").contains("attempts"));
            // From the twelfth column on only the columns added by later scripts may follow, in
            // this order. A script that ran twice or out of turn would show here.
            QCOMPARE(columns(manager.db(), "activity_meta_data").mid(11),
                     (QStringList{"resolution", "training_session_id"}));
            QVERIFY(columns(manager.db(), "app_version").contains("build_datetime"));
        }
        // A second manager would otherwise share the open connection, and the start would not be
        // tested at all.
        DatabaseManager::globalShutdownDatabase();
        // The next start finds everything recorded and runs nothing again.
        DatabaseManager again(dbPath());
        QCOMPARE(recordedScripts(again.db()), kAllScripts);
    }

    void availableScriptsAreSortedResourcePaths()
    {
        const std::vector<QString> scripts = DatabaseManager::listAvailableMigrations();
        // The count is compared as well, so a script added to the resources but missing from the
        // list above is noticed.
        QCOMPARE(int(scripts.size()), kAllScripts.size());
        for (int i = 0; i < kAllScripts.size(); ++i)
            QCOMPARE(scripts[std::size_t(i)], kMigrations + kAllScripts[i]);
    }

    void fileThatIsNoDatabaseIsMovedAside()
    {
        QFile junk(dbPath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // One page of plain text without SQLite's magic header, so the file cannot be opened as a
        // database at all.
        junk.write(QByteArray(4096, 'x'));
        junk.close();

        // Everything checked below happens in this constructor: the file is found unusable and
        // renamed, and a new one is created and migrated.
        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        const QStringList aside = QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}, QDir::Files, QDir::Name);
        QCOMPARE(aside.size(), 1);
        // The name carries the date in eight digits and the time in six, which tells files set
        // aside at different starts apart.
        QVERIFY(aside.at(0).contains(QRegularExpression("^velomira\\.db\\.corrupt-\\d{8}-\\d{6}$")));
        QFile moved(m_dir->filePath(aside.at(0)));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // Setting a file aside must keep its bytes, since it may be the only copy of the rider's
        // history.
        QCOMPARE(moved.readAll(), QByteArray(4096, 'x'));
    }

    void damagedPagesAreFoundAndTheFileReplaced()
    {
        withSideConnection(dbPath(), [](QSqlDatabase& db) {
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
            QVERIFY(query.exec("CREATE INDEX t_v ON t (v)"));
            // One transaction for all rows, since otherwise each insert would be committed and
            // synced by itself.
            db.transaction();
            for (int i = 0; i < 2000; ++i)
                QSqlQuery(db).exec(
                    QStringLiteral("INSERT INTO t (v) VALUES ('value %1 padding padding padding')").arg(i));
            db.commit();
        });
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Makes sure that the bytes overwritten below lie within the file and do not extend it.
        QVERIFY(file.size() > 8 * 4096);
        // Scribble over a few pages past the schema page.
        file.seek(3 * 4096);
        // With 4096-byte pages this covers pages 4 to 6. The header and schema on page 1 stay
        // sound, so the file still opens and the damage shows only when the pages themselves are
        // checked.
        file.write(QByteArray(3 * 4096, '\x5a'));
        file.close();

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        // The salvaged file has the program's schema only; a table that is not part of it is not
        // carried over.
        QVERIFY(!manager.db().tables().contains("t"));
        QCOMPARE(QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}).size(), 1);
    }

    // A damaged history keeps what can still be read: every ride whose row a
    // reader of the damaged file reaches comes back whole, with its ride,
    // rider and metrics, or stand-ins where those rows were lost.
    void damagedDatabaseKeepsEveryReadableRide_data()
    {
        // The damage is given as a word. After "header" comes the offset of the byte to change,
        // and other words name the table whose page is hit.
        QTest::addColumn<QString>("damage");
        // Tells whether the damage leaves all activity rows readable. Losing a metrics page costs
        // no ride, because a ride without its metrics row is still kept.
        QTest::addColumn<bool>("allKept");
        QTest::newRow("truncated amid the rides") << "truncate" << false;
        QTest::newRow("header byte: magic text") << "header0" << true;
        QTest::newRow("header byte: page size") << "header16" << true;
        QTest::newRow("header byte: payload fraction") << "header21" << true;
        QTest::newRow("page byte: a leaf of the activities") << "activity" << false;
        QTest::newRow("page byte: a leaf of the metrics") << "activity_metrics" << true;
    }

    void damagedDatabaseKeepsEveryReadableRide()
    {
        QFETCH(QString, damage);
        QFETCH(bool, allKept);
        // Enough rides to spread the activity table over several leaves, which the page arithmetic
        // below depends on.
        constexpr int kRides = 200;
        QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
        // A failed check returns from the test at once, so the logging rules are restored by a
        // guard and not by a last statement.
        const auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QHash<int, QDateTime> starts;
        {
            DatabaseManager manager(dbPath());
            // Skips the sync to disk at each commit, which would dominate the time of 200 saves.
            // Nothing here depends on surviving a power cut.
            QSqlQuery(manager.db()).exec("PRAGMA synchronous = OFF");
            velomira::ride::ActivityDatabase activities(manager, m_dir->path());
            for (int i = 0; i < kRides; ++i) {
                velomira::model::ActivityFile ride(QString("Ride %1").arg(i), "Full", startTime().addSecs(3600 * i),
                                                   true);
                for (int second = 0; second < 10; ++second)
                    ride.addSample(rideSample(second));
                // The rides share seven ride names and one rider, so several activities point to
                // the same rows in other tables.
                const auto summary = activities.saveActivity(webRide(1 + i % 7, QString("Ride %1").arg(i % 7)),
                                                             velomira::model::Course(), ride, QString(),
                                                             velomira::model::ActivityMetaData(), 1234, "Anna", 70);
                QVERIFY(summary.id() > 0);
                starts.insert(summary.id(), summary.startTime());
            }
        }
        // The connection has to be closed before the file is read as bytes, so that they are
        // complete and no open connection writes over the damage.
        DatabaseManager::globalShutdownDatabase();

        int activityRoot = 0;
        int metricsRoot = 0;
        withSideConnection(dbPath(), [&](QSqlDatabase& db) {
            // sqlite_master gives the root page of each table. The pages below it are found from
            // the bytes themselves.
            QSqlQuery query(db);
            QVERIFY(query.exec("SELECT name, rootpage FROM sqlite_master WHERE type = 'table'"));
            while (query.next()) {
                if (query.value(0).toString() == "activity")
                    activityRoot = query.value(1).toInt();
                else if (query.value(0).toString() == "activity_metrics")
                    metricsRoot = query.value(1).toInt();
            }
        });
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The page size is a two-byte number at offset 16 of the file header, high byte first:
        // 0x10 0x00 gives 4096.
        const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(16 + 1));
        // Where each activity lives, read from the sound file: which rides
        // the damage below takes away follows from it.
        const QList<int> activityLeaves = leafPages(bytes, pageSize, activityRoot);
        QVERIFY(activityLeaves.size() > 3);
        QHash<int, QList<qint64>> rowsOnLeaf;
        for (const int leaf : activityLeaves)
            rowsOnLeaf.insert(leaf, rowidsOfLeaf(bytes, pageSize, leaf));
        // Starts with every rowid found on the leaves. Each kind of damage then takes away the
        // rows it destroys, and the rest is what the salvage has to bring back.
        QSet<qint64> readable;
        for (const QList<qint64>& rows : std::as_const(rowsOnLeaf))
            readable.unite(QSet<qint64>(rows.cbegin(), rows.cend()));
        // Also proves the page reading itself: a wrongly decoded leaf or rowid would not add up to
        // 200 distinct rows.
        QCOMPARE(readable.size(), kRides);

        if (damage == "truncate") {
            // Cut where the rides lie, so that some of them go and some stay.
            QList<int> sorted = activityLeaves;
            std::sort(sorted.begin(), sorted.end());
            // The middle leaf is the first page to go. With leaves 5, 9, 14 and 20 the entry at
            // index 2 is 14, so 13 pages stay and the rows of 14 and 20 are lost.
            const int pagesKept = sorted.at(sorted.size() / 2) - 1;
            bytes.truncate(pagesKept * pageSize);
            // Leaves beyond the cut are gone with all their rows. The cut falls on a page
            // boundary, so no leaf is lost in part.
            for (auto it = rowsOnLeaf.cbegin(); it != rowsOnLeaf.cend(); ++it)
                if (it.key() > pagesKept)
                    readable.subtract(QSet<qint64>(it.value().cbegin(), it.value().cend()));
        } else if (damage.startsWith("header")) {
            // Takes the offset from the word: "header21" gives 21.
            const int at = damage.mid(6).toInt();
            // Flipping bits changes the byte whatever it held, which writing a fixed value would
            // not ensure. A page size byte of 0x10 becomes 0x31, and 0x3100 = 12544 is no power of
            // two and so no valid page size.
            bytes[at] = char(bytes.at(at) ^ 0x21);
        } else {
            const bool activities = damage == "activity";
            const QList<int> leaves = activities ? activityLeaves : leafPages(bytes, pageSize, metricsRoot);
            QVERIFY(leaves.size() > 1);
            // The second leaf in key order, so rides from before the damaged page must still be
            // found.
            const int page = leaves.at(1);
            bytes[(page - 1) * pageSize] = char(0x00); // no b-tree page type
            if (activities)
                readable.subtract(QSet<qint64>(rowsOnLeaf.value(page).cbegin(), rowsOnLeaf.value(page).cend()));
        }
        // Emptied before writing, because a truncated copy is shorter and the old tail would
        // otherwise stay in the file.
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();
        // Checks the test's own setup: damage that took nothing, or nearly everything, would make
        // the comparisons below say little.
        if (allKept)
            QCOMPARE(readable.size(), kRides);
        else
            QVERIFY2(readable.size() > 20 && readable.size() < kRides, qPrintable(QString::number(readable.size())));

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QCOMPARE(QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}).size(), 1);
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        // The working file of the salvage must not be left beside the database.
        QVERIFY(!QFile::exists(dbPath() + ".salvage"));
        velomira::ride::ActivityDatabase activities(manager, m_dir->path());
        int kept = 0;
        for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
            const auto summary = activities.findById(it.key());
            // Compared in both directions: a readable ride must be there, and one whose row was
            // destroyed must not reappear with made-up data.
            QCOMPARE(summary.isValid(), readable.contains(it.key()));
            if (!summary.isValid())
                continue;
            ++kept;
            QCOMPARE(summary.startTime(), it.value());
            QVERIFY(!summary.rlvName().isEmpty());
        }
        QCOMPARE(kept, int(readable.size()));
        QSqlQuery count(manager.db());
        // Counts the table itself, since the loop asks only for known ids and would miss rows the
        // salvage added under others.
        QVERIFY(count.exec("SELECT count(*) FROM activity") && count.next());
        QCOMPARE(count.value(0).toInt(), kept);
    }

    // The upload state of a damaged history survives with its rides; where it
    // is lost, the rider's own rides wait to be sent again (the uploaders ask
    // each service first), except to the own service when its id proves the
    // ride is there. Another rider's rides get no upload rows.
    void damagedDatabaseKeepsUploadState_data()
    {
        // The two flags are independent: lost rows have to be made anew, whereas a damaged status
        // sits in a row that is otherwise readable.
        QTest::addColumn<bool>("uploadRowsLost");
        QTest::addColumn<bool>("statusDamaged");
        QTest::newRow("header damaged, every row readable") << false << false;
        QTest::newRow("upload table unreadable") << true << false;
        // A status that reads as none the program writes cannot be trusted:
        // the ride waits to be sent again, never given up.
        QTest::newRow("a status damaged on its page") << false << true;
    }

    void damagedDatabaseKeepsUploadState()
    {
        QFETCH(bool, uploadRowsLost);
        QFETCH(bool, statusDamaged);
        using velomira::model::UploadTarget;
        using Activities = velomira::ride::ActivityDatabase;
        // The order matters: the inner lists of stored and expected are indexed by the position of
        // the target in this list.
        const QList<UploadTarget> targets{UploadTarget::Velomira, UploadTarget::Strava, UploadTarget::TrainingPeaks,
                                          UploadTarget::IntervalsIcu};
        QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
        const auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // Per ride: the statuses of the four targets as stored (-1: no row).
        const QList<QList<int>> stored{{Activities::OK, Activities::OK, -1, -1},
                                       {Activities::INITIAL, Activities::INITIAL, -1, Activities::PREPARED},
                                       {Activities::FAIL, Activities::MERGED, Activities::OK, -1}};
        QList<int> ids;
        int otherRidersRide = 0;
        {
            DatabaseManager manager(dbPath());
            velomira::ride::ActivityDatabase activities(manager, m_dir->path());
            // Saves a ride that starts n hours after the common start time, so that each has its
            // own, and returns its id.
            const auto save = [&](int n, int riderId, const QString& rider) {
                velomira::model::ActivityFile ride("Alpe", "Full", startTime().addSecs(3600 * n), true);
                for (int second = 0; second < 10; ++second)
                    ride.addSample(rideSample(second));
                return activities
                    .saveActivity(webRide(1, "Alpe"), velomira::model::Course(), ride, QString(),
                                  velomira::model::ActivityMetaData(), riderId, rider, 70)
                    .id();
            };
            for (int n = 0; n < stored.size(); ++n) {
                ids.append(save(n, 1234, "Anna"));
                // The rows as the table says, not those the save queued.
                QSqlQuery(manager.db()).exec(QString("DELETE FROM activity_upload WHERE activity_id = %1").arg(ids[n]));
                for (int t = 0; t < targets.size(); ++t)
                    if (stored[n][t] >= 0)
                        activities.saveActivityUploadStatus(ids[n], targets[t], Activities::UploadStatus(stored[n][t]));
            }
            // Only the first ride gets the service's id. If its upload rows are lost, that id is
            // what shows the ride has already arrived there.
            activities.saveActivityVelomiraId(ids[0], 5001);
            // One counted attempt tells a row that was carried over from one that was made anew.
            activities.incrementUploadAttempts(ids[1], UploadTarget::Velomira);
            // A ride saved without a rider id. It has no upload rows, and the salvage must not
            // give it some.
            otherRidersRide = save(9, -1, "Bob");
            QSqlQuery(manager.db())
                .exec(QString("DELETE FROM activity_upload WHERE activity_id = %1").arg(otherRidersRide));
        }
        DatabaseManager::globalShutdownDatabase();

        const int uploadRoot = uploadTableRootPage();
        QVERIFY(uploadRoot > 0);
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
        // Clearing the type byte of the table's root page cuts off all of its rows at once. The
        // other case damages only the page size in the header, so the file is salvaged but every
        // row can still be read.
        if (uploadRowsLost)
            bytes[(uploadRoot - 1) * pageSize] = char(0x00); // no b-tree page type
        else
            bytes[16] = char(bytes.at(16) ^ 0x21);
        if (statusDamaged) {
            // The text must occur exactly once in the whole file, so that the replacement hits
            // this one status and nothing else.
            QCOMPARE(bytes.count("MERGED"), 1);
            // Replaces six bytes by six, so no offset on the page moves and the row stays
            // readable. 0xff never occurs in valid UTF-8, and the hex escape ends before G, which
            // is no hex digit.
            bytes.replace("MERGED", "ME\xffGED");
        }
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QVERIFY(manager.salvageOutcome().has_value());
        // The three rides of the table above and the one without a rider id.
        QCOMPARE(manager.salvageOutcome()->activities, stored.size() + 1);
        // Counts rides given new upload rows, not the rows themselves: three when the table is
        // lost. A status set back to INITIAL within a row that survived is not counted.
        QCOMPARE(manager.salvageOutcome()->requeued, uploadRowsLost ? stored.size() : 0);
        velomira::ride::ActivityDatabase activities(manager, m_dir->path());
        // After the loss the first ride is OK at its own service because of its stored id, while
        // its Strava upload, once OK, waits again: no other proof of it is left.
        QList<QList<int>> expected =
            uploadRowsLost
                ? QList<QList<int>>{{Activities::OK, Activities::INITIAL, Activities::INITIAL, Activities::INITIAL},
                                    {Activities::INITIAL, Activities::INITIAL, Activities::INITIAL,
                                     Activities::INITIAL},
                                    {Activities::INITIAL, Activities::INITIAL, Activities::INITIAL,
                                     Activities::INITIAL}}
                : stored;
        // The third ride's Strava status is the MERGED that was damaged above. Its other rows keep
        // what was stored.
        if (statusDamaged)
            expected[2][1] = Activities::INITIAL;
        QSqlQuery row(manager.db());
        for (int n = 0; n < ids.size(); ++n) {
            for (int t = 0; t < targets.size(); ++t) {
                row.prepare("SELECT status FROM activity_upload WHERE activity_id = ? AND target = ?");
                row.addBindValue(ids[n]);
                row.addBindValue(velomira::model::uploadTargetName(targets[t]));
                QVERIFY(row.exec());
                // A missing row reads as an empty text, which matches the -1 entries. The look-up
                // of the store would answer FAIL here and hide the difference between no row and a
                // failed one.
                const QString status = row.next() ? row.value(0).toString() : QString();
                QCOMPARE(status, expected[n][t] < 0
                                     ? QString()
                                     : Activities::uploadStatusText(Activities::UploadStatus(expected[n][t])));
            }
        }
        QVERIFY(row.exec(QStringLiteral(
                             "SELECT attempts FROM activity_upload WHERE activity_id = %1 AND target = 'Velomira'")
                             .arg(ids[1]))
                && row.next());
        // A row carried over keeps its one attempt, and a row made anew starts at zero.
        QCOMPARE(row.value(0).toInt(), uploadRowsLost ? 0 : 1);
        QVERIFY(
            row.exec(QStringLiteral("SELECT count(*) FROM activity_upload WHERE activity_id = %1").arg(otherRidersRide))
            && row.next());
        QCOMPARE(row.value(0).toInt(), 0);

        // What waits for upload is what the recovery at sign-in takes up.
        QList<int> pending;
        for (const auto& upload : activities.findUnfinishedUploads(1234))
            pending.append(upload.activityId);
        // With the rows lost all three rides wait, even the first, whose other three services are
        // open again. With the damaged status the third ride joins the second, and otherwise only
        // the second was unfinished.
        const QList<int> waiting = uploadRowsLost  ? ids
                                   : statusDamaged ? QList<int>{ids[1], ids[2]}
                                                   : QList<int>{ids[1]};
        QCOMPARE(pending, waiting);
        if (statusDamaged)
            QCOMPARE(activities.activityUploadStatusForTarget(ids[2], UploadTarget::Strava), Activities::INITIAL);
    }

    // A damaged page of the upload table takes the rows of some rides and a
    // part of those of one: every target a kept ride lacks a row for waits
    // for its upload again (the uploaders ask the service first), none is
    // taken for given up.
    void lostUploadRowsLeaveEveryRidePending_data()
    {
        // Three ways to spoil the same page: a sound header with a wrong cell offset, a page
        // without content, and rows in place under an invalid type.
        QTest::addColumn<QString>("damage");
        QTest::newRow("a byte flipped amid a page") << "flip";
        QTest::newRow("a page zeroed") << "zero";
        QTest::newRow("a page's type byte") << "type";
    }

    void lostUploadRowsLeaveEveryRidePending()
    {
        QFETCH(QString, damage);
        using velomira::model::UploadTarget;
        // At four upload rows a ride this makes 800 rows, enough to fill several leaves.
        constexpr int kRides = 200;
        QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
        const auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        {
            DatabaseManager manager(dbPath());
            QSqlQuery(manager.db()).exec("PRAGMA synchronous = OFF");
            velomira::ride::ActivityDatabase activities(manager, m_dir->path());
            // Here the rows queued by the saves are left in place, so every ride starts with all
            // four targets waiting.
            for (int i = 0; i < kRides; ++i) {
                velomira::model::ActivityFile ride("Alpe", "Full", startTime().addSecs(3600 * i), true);
                for (int second = 0; second < 10; ++second)
                    ride.addSample(rideSample(second));
                QVERIFY(activities
                            .saveActivity(webRide(1, "Alpe"), velomira::model::Course(), ride, QString(),
                                          velomira::model::ActivityMetaData(), 1234, "Anna", 70)
                            .id()
                        > 0);
            }
        }
        DatabaseManager::globalShutdownDatabase();

        const int uploadRoot = uploadTableRootPage();
        QVERIFY(uploadRoot > 0);
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
        const QList<int> leaves = leafPages(bytes, pageSize, uploadRoot);
        // Ensures there are leaves on both sides of the one damaged below.
        QVERIFY(leaves.size() > 3);
        // A page amid the table, whose first and last rows belong to rides
        // that keep some of theirs on the pages beside it.
        const QList<qint64> rows = rowidsOfLeaf(bytes, pageSize, leaves.at(1));
        // Four rows belong to each ride, so a page that starts or ends between two rows of one
        // ride meets this. A first rowid of 95 gives 94 % 4 = 2: two rows of that ride lie on the
        // page before.
        QVERIFY(rows.size() % 4 != 0 || (rows.first() - 1) % 4 != 0);
        const int page = (leaves.at(1) - 1) * pageSize;
        // The flip inverts the high byte of the first cell's offset. An offset of 0x0FC0 becomes
        // 0xF0C0 = 61632, far outside a 4096-byte page, while the page header still looks right.
        if (damage == "flip")
            bytes[page + 8] = char(bytes.at(page + 8) ^ 0xff); // the first cell's place on the page
        else if (damage == "zero")
            bytes.replace(page, pageSize, QByteArray(pageSize, '\0'));
        else
            bytes[page] = char(0x00); // no b-tree page type
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QVERIFY(manager.salvageOutcome().has_value());
        // The activity table was not touched, so no ride may be lost along with upload rows.
        QCOMPARE(manager.salvageOutcome()->activities, kRides);
        velomira::ride::ActivityDatabase activities(manager, m_dir->path());
        const auto pending = activities.findUnfinishedUploads(1234);
        QCOMPARE(int(pending.size()), kRides);
        for (const auto& upload : pending) {
            // All four flags are checked because a missing row counts as settled: a ride that lost
            // only some rows would otherwise be skipped for just those services.
            QVERIFY(!upload.velomiraSettled && !upload.stravaSettled && !upload.trainingPeaksSettled
                    && !upload.intervalsIcuSettled);
            for (const UploadTarget target : {UploadTarget::Velomira, UploadTarget::Strava, UploadTarget::TrainingPeaks,
                                              UploadTarget::IntervalsIcu}) {
                // Rows that survived are still QUEUED, and those the salvage added are INITIAL.
                // FAIL would mean that a missing row was left missing.
                const auto status = activities.activityUploadStatusForTarget(upload.activityId, target);
                QVERIFY2(status == velomira::ride::ActivityDatabase::QUEUED
                             || status == velomira::ride::ActivityDatabase::INITIAL,
                         qPrintable(QString("%1: %2").arg(upload.activityId).arg(status)));
            }
        }
        // Proves that the damage did cost rows. Without it the test would also pass if the spoiled
        // page had been read in full.
        QVERIFY(manager.salvageOutcome()->requeued > 0);
    }

    void quarantineTakesJournalAndLogAlong()
    {
        // The files below are written beside a database that is already open, so this connection
        // does not take them in as its own journal or log.
        DatabaseManager manager(dbPath());
        // A journal or log of the damaged file must not be played into the fresh one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            QFile sidecar(dbPath() + suffix);
            QVERIFY(sidecar.open(QIODevice::WriteOnly));
            sidecar.write("stale");
        }
        // Called directly, as the point is what happens to the files and not how damage is found.
        // The manager must have an open database again afterwards.
        QVERIFY(manager.quarantineAndRecreate(dbPath()));
        QVERIFY(manager.db().isOpen());
        const QStringList aside = QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}, QDir::Files, QDir::Name);
        // The database and its three side files.
        QCOMPARE(aside.size(), 4);
        for (const char* suffix : {"-journal", "-shm", "-wal"}) {
            // Sorted by name, the plain database file comes first. Its side files must carry the
            // same stamp, since SQLite finds a journal or log by the name of the database.
            QVERIFY2(aside.contains(aside.at(0) + suffix), suffix);
            QVERIFY(!QFile::exists(dbPath() + suffix));
        }
    }

    void lockedDatabaseIsLeftAloneAndUnused()
    {
        {
            // Makes a complete, sound database first, so that the lock is the only thing wrong at
            // the next start.
            DatabaseManager create(dbPath());
        }
        DatabaseManager::globalShutdownDatabase();
        // The exact bytes are kept for the comparison at the end, which catches even a small write
        // to the header.
        const QByteArray before = [&] {
            QFile f(dbPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(dbPath());
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        // Keeps readers out as well, so the manager cannot even read the file to judge whether it
        // is sound.
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        {
            // The check gives up at once without touching the file.
            DatabaseManager manager(dbPath());
            QVERIFY(!manager.db().isOpen());
            velomira::ride::ActivityDatabase activities(manager, m_dir->path());
            // The expected warning has to be announced before the call. Qt Test also fails the
            // test if the message never comes, so this checks the path for a closed database too.
            QTest::ignoreMessage(QtWarningMsg, "findById DB not open!");
            QVERIFY(!activities.findById(1).isValid());
            QTest::ignoreMessage(QtWarningMsg, "findUnfinishedUploads DB not open!");
            QVERIFY(activities.findUnfinishedUploads(5).empty());
        }
        QVERIFY(lock.exec("ROLLBACK"));
        // The query and the handle are replaced by empty ones, because the connection can be
        // removed only once nothing refers to it.
        lock = QSqlQuery();
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
        // A file that cannot be read for a lock is not a damaged file. Moving it aside would take
        // the database away from the program that is using it.
        QVERIFY(QDir(m_dir->path()).entryList({"*.corrupt-*"}).isEmpty());
        QFile after(dbPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // A file another program holds at the start keeps neither the start
    // waiting nor the session from its history: it is tried again until it
    // answers, brought up to date then, and a ride offered meanwhile waits
    // for it instead of going unstored.
    void heldDatabaseIsOpenedOnceItAnswers_data()
    {
        // The number of times a ride is offered before the lock is let go, from a short hold to
        // one that outlasts many attempts at opening.
        QTest::addColumn<int>("holdTries");
        QTest::newRow("held for 3 tries") << 3;
        QTest::newRow("held for 15 tries") << 15;
        QTest::newRow("held for 60 tries") << 60;
    }

    void heldDatabaseIsOpenedOnceItAnswers()
    {
        QFETCH(int, holdTries);
        {
            DatabaseManager create(dbPath());
        }
        DatabaseManager::globalShutdownDatabase();
        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(dbPath());
        QVERIFY(locker.open());
        QVERIFY(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"));

        QElapsedTimer start;
        start.start();
        DatabaseManager manager(dbPath());
        // Half the busy time-out: a start that waited it out cannot be this quick, however busy the machine.
        QVERIFY2(start.elapsed() < 2500, qPrintable(QString::number(start.elapsed())));
        QVERIFY(!manager.db().isOpen());
        QVERIFY(manager.waitingToOpen());
        // In milliseconds, so that attempts at opening fall between the offers below and the test
        // does not have to wait for the usual interval.
        manager.setReopenInterval(5);
        velomira::ride::ActivityDatabase activities(manager, m_dir->path());
        velomira::model::ActivityFile ride("Alpe", "Full", startTime(), true);
        for (int second = 0; second < 10; ++second)
            ride.addSample(rideSample(second));
        // Returns no value while the database is still awaited, which differs from a save that was
        // tried and failed. The caller can keep the ride and offer it again.
        const auto offer = [&] {
            return activities.trySaveActivity(webRide(1, "Alpe"), velomira::model::Course(), ride, QString(),
                                              velomira::model::ActivityMetaData(), 1234, "Anna", 70);
        };
        QSignalSpy opened(&manager, &DatabaseManager::opened);
        for (int tries = 0; tries < holdTries; ++tries) {
            QVERIFY(!offer().has_value());
            // Runs the event loop and does not merely sleep, so that the manager gets to try again
            // while the lock is held.
            QTest::qWait(5);
        }
        QVERIFY(manager.waitingToOpen());
        // None of the attempts so far may have announced an open database.
        QCOMPARE(opened.count(), 0);

        QVERIFY(QSqlQuery(locker).exec("ROLLBACK"));
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
        // Waits in the event loop for up to ten seconds and returns as soon as the signal arrives,
        // so the limit costs time only when the test fails.
        QVERIFY(opened.wait(10000));
        QVERIFY(manager.db().isOpen());
        QVERIFY(!manager.waitingToOpen());
        // Opening late must bring the schema up to date just as at a normal start.
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        // The very ride that was turned away above is offered again, and is now stored under a
        // real id.
        const auto stored = offer();
        QVERIFY(stored.has_value());
        QVERIFY(stored->id() > 0);
        QCOMPARE(activities.findById(stored->id()).startTime(), startTime());
        QVERIFY(QDir(m_dir->path()).entryList({"*.corrupt-*"}).isEmpty());
    }

    void secondManagerSharesTheOpenConnection()
    {
        DatabaseManager first(dbPath());
        // Removing a record leaves a mark: a manager that ran its migrations on this connection
        // would find the gap and act on it.
        QSqlQuery(first.db()).exec("DELETE FROM migration WHERE filename LIKE '%training_session%'");
        // The path of a second manager has no effect while a connection is open. The database name
        // below is still the first one's.
        DatabaseManager second(m_dir->filePath("other.db"));
        QVERIFY(second.db().isOpen());
        QCOMPARE(second.db().databaseName(), dbPath());
        // No script ran: the removed record stays removed.
        QCOMPARE(recordedScripts(second.db()).size(), kAllScripts.size() - 1);
    }

    void migrationsRunFromTheFirstGap()
    {
        // Scripts 1, 2 and 4 recorded, 3 not: 3 runs, 4 runs again and fails, 5 waits.
        withSideConnection(dbPath(), [](QSqlDatabase& db) {
            // Builds the migration table by hand, in the form the manager expects to find it.
            QSqlQuery query(db);
            QVERIFY(query.exec(
                "CREATE TABLE migration (id INTEGER PRIMARY KEY AUTOINCREMENT, installed_on DATETIME "
                "NOT NULL DEFAULT CURRENT_TIMESTAMP, filename TEXT NOT NULL UNIQUE, success TINYINT NOT NULL)"));
            // Indexes count from 0, so the gap is at index 2, the third script.
            for (const int index : {0, 1, 3}) {
                QFile script(kMigrations + kAllScripts[index]);
                QVERIFY(script.open(QIODevice::ReadOnly));
                // Comments are stripped and the text is split in the same order as in the other
                // tests of these helpers, since a query takes one statement at a time.
                for (const QString& statement : velomira::util::detail::splitSqlStatements(
                         velomira::util::detail::stripSqlComments(script.readAll())))
                    QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
                QSqlQuery record(db);
                record.prepare("INSERT INTO migration (filename, success) VALUES (:f, 1)");
                // Recorded with the full resource path. A bare file name would not match the
                // listed scripts, and all of them would seem to be new.
                record.bindValue(":f", kMigrations + kAllScripts[index]);
                QVERIFY(record.exec());
            }
        });
        {
            DatabaseManager manager(dbPath());
            QVERIFY(manager.db().isOpen());
            const QStringList recorded = recordedScripts(manager.db());
            // The three prepared records and the third script. The fourth keeps its old record
            // although its second run fails, and the failure stops the fifth from running.
            QCOMPARE(recorded.size(), 4);
            QVERIFY(recorded.contains(kAllScripts[2]));
            QVERIFY(!recorded.contains(kAllScripts[4]));
            QVERIFY(columns(manager.db(), "activity_meta_data").contains("resolution"));
            QVERIFY(!columns(manager.db(), "activity_meta_data").contains("training_session_id"));
        }
        DatabaseManager::globalShutdownDatabase();
        // The third script is recorded by now, so the first gap has moved to the fifth, and the
        // scripts from there to the end run in this start.
        DatabaseManager next(dbPath());
        // In the order they were recorded: the ones prepared above, then those of each start.
        QCOMPARE(recordedScripts(next.db()),
                 (QStringList{kAllScripts[0], kAllScripts[1], kAllScripts[3], kAllScripts[2], kAllScripts[4],
                              kAllScripts[5], kAllScripts[6]}));
        QVERIFY(columns(next.db(), "activity_meta_data").contains("training_session_id"));
    }

    // A first start on a disk that fills during the migrations (no file may
    // grow past the room left: the commit of a script is refused as on a full
    // disk), then a start with room: that start brings the schema up to date
    // and stores its ride. A script whose commit was refused is as if it
    // never ran, and none after it runs in that start.
    void migrationsCutByAFullDiskAreDoneAtTheNextStart_data()
    {
        // Largest size in bytes that a file may reach. The values stop the migrations at different
        // points: before any table exists, after the migration table, and within or just after the
        // first script.
        QTest::addColumn<int>("roomBytes");
        QTest::newRow("no room") << 0;
        QTest::newRow("room for the migration table") << 20 * 1024;
        QTest::newRow("room for the first script's statements") << 40 * 1024;
        QTest::newRow("room for the first script") << 56 * 1024;
    }

    void migrationsCutByAFullDiskAreDoneAtTheNextStart()
    {
        QFETCH(int, roomBytes);
        {
            // Declared before the manager so that it outlives it: the limit covers the whole first
            // start and is lifted at the end of the block.
            FileSizeLimit full(roomBytes);
            QVERIFY(full.isActive());
            DatabaseManager manager(dbPath());
            const QStringList recorded = recordedScripts(manager.db());
            // What is recorded must be an unbroken run from the first script on. Two records, for
            // example, may only be the first two, since a gap would mean that a script ran after a
            // refused one.
            QVERIFY2(recorded == kAllScripts.mid(0, recorded.size()), qPrintable(recorded.join(u' ')));
            // Shows that the limit really took effect, even in the case with the most room.
            QVERIFY(recorded.size() < kAllScripts.size());
        }
        DatabaseManager::globalShutdownDatabase();

        DatabaseManager next(dbPath());
        QCOMPARE(recordedScripts(next.db()), kAllScripts);
        velomira::ride::ActivityDatabase database(next);
        velomira::model::ActivityFile ride("Alpe", QString(), QDateTime::currentDateTimeUtc(), true);
        for (int second = 0; second <= 20; ++second)
            ride.addSample(rideSample(second));
        // Storing a ride uses the finished schema, which shows more than the records in the
        // migration table alone.
        const velomira::model::ActivitySummary stored =
            database.saveActivity(webRide(1, "Alpe"), velomira::model::Course(), ride, QString(),
                                  velomira::model::ActivityMetaData(), 7, "Anna", 70);
        QVERIFY2(stored.id() > 0, qPrintable(database.lastStoreError()));
    }

    void failingScriptLeavesNothingBehind()
    {
        DatabaseManager manager(dbPath());
        const QString script = m_dir->filePath("V_29990101_01_broken.sql");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first statement works and the second fails, so there is something to undo. SQLite
        // can roll back a CREATE TABLE like any other change.
        file.write("CREATE TABLE half_done (id INTEGER);\nINSERT INTO no_such_table VALUES (1);\n");
        file.close();
        QVERIFY(!manager.doMigration(script));
        QVERIFY(!manager.db().tables().contains("half_done"));
        QSqlQuery query(manager.db());
        QVERIFY(query.exec("SELECT count(*) FROM migration WHERE filename LIKE '%broken%'"));
        QVERIFY(query.next());
        // Not even a record of failure may remain, so the script still counts as not yet run.
        QCOMPARE(query.value(0).toInt(), 0);
    }

    void scriptsWithoutStatementsSucceed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("comments and blanks") << QByteArray("-- nothing here\n   \n-- at all");
    }

    // Having nothing to run counts as success. Treated as a failure, such a script would hold back
    // all the scripts after it.
    void scriptsWithoutStatementsSucceed()
    {
        QFETCH(QByteArray, text);
        DatabaseManager manager(dbPath());
        const QString script = m_dir->filePath("quiet.sql");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(manager.parseSqlScriptFile(script));
    }

    void statementsAreCutOutsideLiterals_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Each statement keeps its semicolon, and a line break goes to the statement that follows.
        // The blank rest after the last semicolon makes no statement.
        QTest::newRow("plain") << "CREATE TABLE a (x);\nCREATE TABLE b (y);\n"
                               << QStringList{"CREATE TABLE a (x);", "\nCREATE TABLE b (y);"};
        // The comment goes together with the semicolon inside it, while the blank before it and
        // the line break after it stay. Within the literal both the semicolon and the dashes are
        // kept.
        QTest::newRow("semicolon and dashes in a literal")
            << "INSERT INTO a VALUES ('x;y -- z'); -- gone;\nSELECT 1;"
            << QStringList{"INSERT INTO a VALUES ('x;y -- z');", " \nSELECT 1;"};
        // A backslash before a quote keeps the literal open, so the semicolon after it does not
        // cut. The last statement needs no semicolon to be returned.
        QTest::newRow("escaped quote in a literal")
            << "INSERT INTO a VALUES ('it\\'s; fine');SELECT 2"
            << QStringList{"INSERT INTO a VALUES ('it\\'s; fine');", "SELECT 2"};
        // Only single quotes open a literal here, so a script must not put a semicolon inside a
        // double-quoted name.
        QTest::newRow("double quotes do not protect") << "SELECT \"a;b\";" << QStringList{"SELECT \"a;", "b\";"};
    }

    void statementsAreCutOutsideLiterals()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        using namespace velomira::util::detail;
        // Comments have to be stripped first, or a semicolon inside one would end a statement
        // early.
        QCOMPARE(splitSqlStatements(stripSqlComments(script)), statements);
    }

    void literalsSurviveARealRun()
    {
        DatabaseManager manager(dbPath());
        const QString script = m_dir->filePath("literals.sql");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Runs both cases through the database: a semicolon in a comment, and a literal containing
        // a semicolon and dashes. The stored value shows whether the text reached SQLite
        // unchanged.
        file.write("CREATE TABLE t (v TEXT); -- a comment; with a semicolon\n"
                   "INSERT INTO t VALUES ('a;b -- c');\n");
        file.close();
        QVERIFY(manager.parseSqlScriptFile(script));
        QSqlQuery query(manager.db());
        QVERIFY(query.exec("SELECT v FROM t"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("a;b -- c"));
    }
};

// Opening again and waiting for signals need an event loop, which a core application provides
// without a display.
QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_databasemanager.moc"
