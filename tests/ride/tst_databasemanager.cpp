/*
 * Tests how the database manager opens an SQLite file, applies migration scripts in order, and
 * deals with damaged or locked files. A test usually prepares a file in a temporary directory,
 * constructs a manager on its path, and then reads the migration table, the table columns or the
 * directory listing to see what happened. The open connection is shared between managers, so a
 * test that wants a second start must call globalShutdownDatabase first. The last tests feed small
 * scripts to the comment stripper, the statement cutter and the script runner.
 */
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using velomira::util::DatabaseManager;
using namespace velomira::test;

namespace {

const QString kMigrations = QStringLiteral(":/database/migrations/sql/");

// Returns the bare file names of successful migrations in the order they were recorded. The table
// stores full paths, so ":/database/migrations/sql/V_x.sql" becomes "V_x.sql". If the table is
// missing the query yields no rows and the list is empty.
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

// Sorted by name, which is also the order of execution. Tests address scripts by index, so a
// script added before the end shifts the indices used in migrationsRunFromTheFirstGap.
const QStringList kAllScripts = {"V_20190223_01_initial_tables.sql", "V_20190827_01_app_version.sql",
                                 "V_20250312_01_alter_activity_meta_data.sql",
                                 "V_20260911_01_activity_upload_attempts.sql",
                                 "V_20261016_01_activity_training_session.sql"};

} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_environment;
    // Empty until init() runs, so dbPath() may be used only inside a test. Assigning a new
    // directory deletes the previous one with its files.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString dbPath() const { return m_dir->filePath("velomira.db"); }

    // A connection of its own, outside the manager's, for preparing files.
    void withSideConnection(const QString& path, const std::function<void(QSqlDatabase&)>& work)
    {
        {
            // The handle lives in an inner scope because Qt requires all copies of a connection to
            // be gone before removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("side");
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Runs after a failed test as well. Without it the next test's manager would join the
    // connection to the previous test's file.
    void cleanup() { DatabaseManager::globalShutdownDatabase(); }

    void freshFileGetsTheWholeSchema()
    {
        {
            DatabaseManager manager(dbPath());
            QVERIFY(manager.db().isOpen());
            QCOMPARE(recordedScripts(manager.db()), kAllScripts);
            QVERIFY(columns(manager.db(), "activity_upload").contains("attempts"));
            // Added columns go to the end of a table, so skipping the first 11 leaves just the two
            // that later scripts append, in script order.
            QCOMPARE(columns(manager.db(), "activity_meta_data").mid(11), (QStringList{"resolution", "training_session_id"}));
            QVERIFY(columns(manager.db(), "app_version").contains("build_datetime"));
        }
        DatabaseManager::globalShutdownDatabase();
        // The next start finds everything recorded and runs nothing again.
        DatabaseManager again(dbPath());
        QCOMPARE(recordedScripts(again.db()), kAllScripts);
    }

    void availableScriptsAreSortedResourcePaths()
    {
        const std::vector<QString> scripts = DatabaseManager::listAvailableMigrations();
        QCOMPARE(int(scripts.size()), kAllScripts.size());
        // The full path is compared because that is the form stored in the migration table.
        for (int i = 0; i < kAllScripts.size(); ++i)
            QCOMPARE(scripts[std::size_t(i)], kMigrations + kAllScripts[i]);
    }

    void fileThatIsNoDatabaseIsMovedAside()
    {
        QFile junk(dbPath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        const QStringList aside = QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}, QDir::Files, QDir::Name);
        QCOMPARE(aside.size(), 1);
        // The suffix is eight digits, a hyphen and six digits. The content check below shows that
        // the old file is kept byte for byte.
        QVERIFY(aside.at(0).contains(QRegularExpression("^velomira\\.db\\.corrupt-\\d{8}-\\d{6}$")));
        QFile moved(m_dir->filePath(aside.at(0)));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray(4096, 'x'));
    }

    void damagedPagesAreFoundAndTheFileReplaced()
    {
        // The index and 2000 padded rows spread the file over enough pages to damage some in the
        // middle. One transaction around the inserts spares a commit per row.
        withSideConnection(dbPath(), [](QSqlDatabase& db) {
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
            QVERIFY(query.exec("CREATE INDEX t_v ON t (v)"));
            db.transaction();
            for (int i = 0; i < 2000; ++i)
                QSqlQuery(db).exec(QStringLiteral("INSERT INTO t (v) VALUES ('value %1 padding padding padding')").arg(i));
            db.commit();
        });
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The scribble covers bytes 12288 to 24575, so a file above 32768 bytes is overwritten in
        // place and not extended.
        QVERIFY(file.size() > 8 * 4096);
        // Scribble over a few pages past the schema page.
        file.seek(3 * 4096);
        // The first page stays intact, so the file still looks like SQLite, and the damage shows
        // only when the later pages are read.
        file.write(QByteArray(3 * 4096, '\x5a'));
        file.close();

        DatabaseManager manager(dbPath());
        QVERIFY(manager.db().isOpen());
        QCOMPARE(recordedScripts(manager.db()), kAllScripts);
        // The missing table proves that the open database is the new file and not the damaged one.
        QVERIFY(!manager.db().tables().contains("t"));
        QCOMPARE(QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}).size(), 1);
    }

    void quarantineTakesJournalAndLogAlong()
    {
        DatabaseManager manager(dbPath());
        // A journal or log of the damaged file must not be played into the fresh one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            QFile sidecar(dbPath() + suffix);
            QVERIFY(sidecar.open(QIODevice::WriteOnly));
            sidecar.write("stale");
        }
        QVERIFY(manager.quarantineAndRecreate(dbPath()));
        QVERIFY(manager.db().isOpen());
        const QStringList aside = QDir(m_dir->path()).entryList({"velomira.db.corrupt-*"}, QDir::Files, QDir::Name);
        // The database itself plus its three companions.
        QCOMPARE(aside.size(), 4);
        for (const char* suffix : {"-journal", "-shm", "-wal"}) {
            // Sorting puts the plain database name first, since the others extend it. All four
            // must therefore share one time stamp, keeping the set together.
            QVERIFY2(aside.contains(aside.at(0) + suffix), suffix);
            // This also requires that the recreated database has no journal or log of its own at
            // this point.
            QVERIFY(!QFile::exists(dbPath() + suffix));
        }
    }

    void lockedDatabaseIsLeftAloneAndUnused()
    {
        { DatabaseManager create(dbPath()); }
        DatabaseManager::globalShutdownDatabase();
        // Taken after the shutdown, so that the comparison at the end sees the file at rest.
        const QByteArray before = [&] { QFile f(dbPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(dbPath());
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        {
            // The check waits out the busy time-out (5 s), then gives up without touching the file.
            DatabaseManager manager(dbPath());
            QVERIFY(!manager.db().isOpen());
            velomira::ride::ActivityDatabase activities(manager, m_dir->path());
            // The expected warning must be announced before the call. The test fails if it never
            // arrives, so this also checks that the query was refused for a closed database.
            QTest::ignoreMessage(QtWarningMsg, "findById DB not open!");
            QVERIFY(!activities.findById(1).isValid());
            QTest::ignoreMessage(QtWarningMsg, "findUnfinishedUploads DB not open!");
            QVERIFY(activities.findUnfinishedUploads(5).empty());
        }
        QVERIFY(lock.exec("ROLLBACK"));
        // The query and the handle both refer to the connection and must be released before it is
        // removed.
        lock = QSqlQuery();
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
        // A lock must not be mistaken for damage, so nothing may have been moved aside.
        QVERIFY(QDir(m_dir->path()).entryList({"*.corrupt-*"}).isEmpty());
        QFile after(dbPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void secondManagerSharesTheOpenConnection()
    {
        DatabaseManager first(dbPath());
        QSqlQuery(first.db()).exec("DELETE FROM migration WHERE filename LIKE '%training_session%'");
        DatabaseManager second(m_dir->filePath("other.db"));
        QVERIFY(second.db().isOpen());
        // The path given to the second manager has no effect while a connection is open.
        QCOMPARE(second.db().databaseName(), dbPath());
        // No script ran: the removed record stays removed.
        QCOMPARE(recordedScripts(second.db()).size(), 4);
    }

    void migrationsRunFromTheFirstGap()
    {
        // Scripts 1, 2 and 4 recorded, 3 not: 3 runs, 4 runs again and fails, 5 waits.
        withSideConnection(dbPath(), [](QSqlDatabase& db) {
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE migration (id INTEGER PRIMARY KEY AUTOINCREMENT, installed_on DATETIME "
                               "NOT NULL DEFAULT CURRENT_TIMESTAMP, filename TEXT NOT NULL UNIQUE, success TINYINT NOT NULL)"));
            // Indices count from zero, so these are scripts 1, 2 and 4. They are really executed,
            // so that the schema matches the records.
            for (const int index : {0, 1, 3}) {
                QFile script(kMigrations + kAllScripts[index]);
                QVERIFY(script.open(QIODevice::ReadOnly));
                for (const QString& statement :
                     velomira::util::detail::splitSqlStatements(velomira::util::detail::stripSqlComments(script.readAll())))
                    QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
                QSqlQuery record(db);
                record.prepare("INSERT INTO migration (filename, success) VALUES (:f, 1)");
                record.bindValue(":f", kMigrations + kAllScripts[index]);
                QVERIFY(record.exec());
            }
        });
        {
            DatabaseManager manager(dbPath());
            QVERIFY(manager.db().isOpen());
            const QStringList recorded = recordedScripts(manager.db());
            // The records are now 1, 2, 4 and 3 in id order, hence the checks by content. The
            // earlier record of script 4 survives its failed second run.
            QCOMPARE(recorded.size(), 4);
            QVERIFY(recorded.contains(kAllScripts[2]));
            QVERIFY(!recorded.contains(kAllScripts[4]));
            QVERIFY(columns(manager.db(), "activity_meta_data").contains("resolution"));
            QVERIFY(!columns(manager.db(), "activity_meta_data").contains("training_session_id"));
        }
        DatabaseManager::globalShutdownDatabase();
        DatabaseManager next(dbPath());
        // With 1 to 4 recorded, the first gap is script 5, so this start completes the set.
        QCOMPARE(recordedScripts(next.db()).size(), 5);
        QVERIFY(columns(next.db(), "activity_meta_data").contains("training_session_id"));
    }

    void failingScriptLeavesNothingBehind()
    {
        DatabaseManager manager(dbPath());
        const QString script = m_dir->filePath("V_29990101_01_broken.sql");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first statement succeeds and the second fails, so the new table must be rolled back.
        file.write("CREATE TABLE half_done (id INTEGER);\nINSERT INTO no_such_table VALUES (1);\n");
        file.close();
        QVERIFY(!manager.doMigration(script));
        QVERIFY(!manager.db().tables().contains("half_done"));
        QSqlQuery query(manager.db());
        // Counts rows whatever their success value, which recordedScripts would hide.
        QVERIFY(query.exec("SELECT count(*) FROM migration WHERE filename LIKE '%broken%'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }

    void scriptsWithoutStatementsSucceed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("comments and blanks") << QByteArray("-- nothing here\n   \n-- at all");
    }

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
        // Pieces keep their semicolon and leading white space, and the blank rest after the last
        // one is dropped.
        QTest::newRow("plain") << "CREATE TABLE a (x);\nCREATE TABLE b (y);\n"
                               << QStringList{"CREATE TABLE a (x);", "\nCREATE TABLE b (y);"};
        // Stripping removes the text from the dashes up to the line break, so the second piece
        // starts with the space that stood before the comment.
        QTest::newRow("semicolon and dashes in a literal")
            << "INSERT INTO a VALUES ('x;y -- z'); -- gone;\nSELECT 1;"
            << QStringList{"INSERT INTO a VALUES ('x;y -- z');", " \nSELECT 1;"};
        // A backslash keeps the literal open past the quote. The last statement needs no
        // semicolon.
        QTest::newRow("escaped quote in a literal")
            << "INSERT INTO a VALUES ('it\\'s; fine');SELECT 2"
            << QStringList{"INSERT INTO a VALUES ('it\\'s; fine');", "SELECT 2"};
        // Only single quotes shield a semicolon, so migration scripts must keep semicolons out of
        // double-quoted names.
        QTest::newRow("double quotes do not protect")
            << "SELECT \"a;b\";" << QStringList{"SELECT \"a;", "b\";"};
    }

    void statementsAreCutOutsideLiterals()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        using namespace velomira::util::detail;
        // Comments go first, as a semicolon inside one would otherwise cut a statement.
        QCOMPARE(splitSqlStatements(stripSqlComments(script)), statements);
    }

    void literalsSurviveARealRun()
    {
        DatabaseManager manager(dbPath());
        const QString script = m_dir->filePath("literals.sql");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Left in place, the comment's semicolon would turn its tail into part of the INSERT and
        // break it.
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

QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_databasemanager.moc"
