/*
 * Opens the one named SQLite connection and makes it ready for use: it checks the file, replaces a
 * damaged one, runs the initial script and then the migrations not yet recorded. The constructors
 * go through open() to openAndPrepare(), which leaves the connection open only if the file passed
 * the check or was replaced. A file that cannot be used for the moment is closed again, and a
 * timer calls retryOpen() until it answers, when opened() is emitted. Rows salvaged from a damaged
 * file wait in m_salvaged until the fresh file has its full schema.
 */
#include "ride/storage/databasemanager.h"

#include "ride/storage/databasesalvage.h"
#include "ride/storage/lockwait.h"
#include "util/logging.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Qt keeps connections in a registry by name, so each manager asking for this name gets the same
// connection.
const QString kConnectionName = QStringLiteral("VMRA_DB");
const QString kInitialScript = QStringLiteral(":/database/sql/initial.sql");
const QString kMigrationFolder = QStringLiteral(":/database/migrations/sql");

// A folder that cannot be made is only logged; the path is returned all the same, and the failure
// shows when the database is opened.
QString databaseFilePath()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira/");
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        qCDebug(lcDb) << "Unable to create directory" << dir.absolutePath();
    return dir.filePath(QStringLiteral("velomira.db"));
}

} // namespace

// The resource macro must be used outside every namespace.
static void initResources()
{
    Q_INIT_RESOURCE(sqlmigrations);
}

namespace velomira::util {

namespace detail {

// Removes comments from -- to the end of the line, but not inside a literal: 'a--b' stays whole. A
// doubled quote within a literal switches the flag twice and so leaves it as it was. This has to
// run before splitSqlStatements, which would take an apostrophe in a comment for the start of a
// literal.
QString stripSqlComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inLiteral = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!inLiteral && c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            const qsizetype lineEnd = text.indexOf(u'\n', i);
            // A comment on a last line without a line feed reaches to the end of the text, so
            // nothing is left to copy.
            if (lineEnd < 0)
                break;
            // The loop's ++i then lands on the line feed: with lineEnd at 10, i becomes 9 and the
            // next round reads 10.
            i = lineEnd - 1; // the line feed itself is kept
            continue;
        }
        if (c == u'\'')
            inLiteral = !inLiteral;
        out.append(c);
    }
    return out;
}

// Cuts after each semicolon outside a literal, and the semicolon stays with its statement. The
// positions are collected first and the pieces cut afterwards.
QStringList splitSqlStatements(const QString& text)
{
    enum class State { Outside, Literal, Escaped };
    std::vector<qsizetype> ends;
    State state = State::Outside;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (state) {
        case State::Outside:
            if (c == u'\'')
                state = State::Literal;
            else if (c == u';')
                ends.push_back(i);
            break;
        case State::Literal:
            if (c == u'\'')
                state = State::Outside;
            else if (c == u'\\')
                state = State::Escaped;
            break;
        case State::Escaped:
            state = State::Literal;
            break;
        }
    }
    // Lets a last statement without a semicolon count too: "A;B" has the ends 1 and 2 and gives
    // "A;" and "B". For "A;" the end 1 is listed twice, and the second is skipped below because
    // the next start is already 2.
    if (!text.isEmpty())
        ends.push_back(text.size() - 1);

    QStringList statements;
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        if (end < start)
            continue;
        const QString piece = text.mid(start, end - start + 1);
        start = end + 1;
        if (!piece.trimmed().isEmpty())
            statements.append(piece);
    }
    return statements;
}

} // namespace detail

DatabaseManager::DatabaseManager(QObject* parent)
    : QObject(parent)
{
    open(databaseFilePath());
}

DatabaseManager::DatabaseManager(const QString& path, QObject* parent)
    : QObject(parent)
{
    open(path);
}

// Closes the connection but leaves it registered, so a later manager finds it by name in open().
// globalShutdownDatabase takes it out of the registry.
DatabaseManager::~DatabaseManager()
{
    if (m_db.isOpen())
        m_db.close();
}

void DatabaseManager::open(const QString& path)
{
    initResources();

    if (QSqlDatabase::contains(kConnectionName)) {
        // The false keeps Qt from opening the connection during the lookup, so that opening it
        // stays an explicit step here.
        m_db = QSqlDatabase::database(kConnectionName, false);
        if (!m_db.isOpen())
            m_db.open();
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        m_db.setDatabaseName(path);
        // Statements wait up to 5 seconds for another connection's lock. Qt applies connect
        // options when the database is opened, so they have to be set before that.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // A connection that is open by now goes on as it is, without the check, the scripts or the
    // migrations.
    if (m_db.isOpen())
        return;
    m_path = path;
    openAndPrepare();
}

bool DatabaseManager::waitingToOpen() const
{
    return m_reopenTimer && m_reopenTimer->isActive();
}

// The timer is created on first use, so it stays null until a file was unusable or an interval was
// set; the other methods test for that. Setting the interval does not start it.
void DatabaseManager::setReopenInterval(int milliseconds)
{
    if (!m_reopenTimer) {
        m_reopenTimer = new QTimer(this);
        connect(m_reopenTimer, &QTimer::timeout, this, &DatabaseManager::retryOpen);
    }
    m_reopenTimer->setInterval(milliseconds);
}

void DatabaseManager::retryOpen()
{
    // Something else has opened the connection meanwhile, so there is nothing left to do and
    // opened() is not emitted from here.
    if (m_db.isOpen()) {
        m_reopenTimer->stop();
        return;
    }
    openAndPrepare();
    // openAndPrepare has already decided whether the timer goes on: it keeps it running for an
    // unusable file and stops it where another try is not planned.
    if (!m_db.isOpen())
        return;
    m_reopenTimer->stop();
    // Lets the next trouble be logged again; the flag had silenced the repeated messages of the
    // retries.
    m_quietCheck = false;
    qCInfo(lcDb) << "Database at" << m_path << "answers again -- opened, the rides kept meanwhile are stored now";
    emit opened();
}

void DatabaseManager::openAndPrepare()
{
    const QString& path = m_path;
    if (!m_db.open()) {
        qCWarning(lcDb) << "Unable to open database at" << path;
        if (m_reopenTimer)
            m_reopenTimer->stop();
        return;
    }
    if (!m_quietCheck)
        qCDebug(lcDb) << "Database" << path << "opened";

    // Checked without waiting for another program's lock: the start (and
    // with it the window) must not wait out the busy time-out.
    Health health = HEALTHY;
    {
        // The block ends the suspension before the scripts run, so that these wait for a lock in
        // the usual way.
        const velomira::ride::detail::LockWaitSuspended noWait(m_db);
        health = checkHealth();
    }
    switch (health) {
    case UNUSABLE:
        // exchange returns the old value, so the message appears on the first failure only, while
        // the flag is set for the retries that follow.
        if (!std::exchange(m_quietCheck, true))
            qCCritical(lcDb) << "Database at" << path
                             << "is not usable right now (locked or unreadable) -- running without local ride "
                                "history until it answers; it is tried again meanwhile";
        // A closed connection is how the rest of the class knows that there is no database; left
        // open, it would make retryOpen stop its timer and never prepare the file.
        m_db.close();
        if (!m_reopenTimer)
            setReopenInterval(1000);
        if (!m_reopenTimer->isActive())
            m_reopenTimer->start();
        return;
    case CORRUPT:
        if (!quarantineAndRecreate(path)) {
            qCCritical(lcDb) << "Database at" << path
                             << "is corrupt and could not be replaced -- running without local ride history";
            m_db.close();
            if (m_reopenTimer)
                m_reopenTimer->stop();
            return;
        }
        break;
    case HEALTHY:
        break;
    }
    // Runs at each preparation, on old files as well as fresh ones, and before the migrations,
    // which need the migration table to be readable.
    parseSqlScriptFile(kInitialScript);
    performNewMigrations();
    // Comes after the migrations, so that the rows meet the finished schema. The list is cleared
    // so that a later preparation does not write them twice.
    if (!m_salvaged.empty()) {
        m_salvageOutcome = DatabaseSalvage::write(m_db, m_salvaged);
        m_salvaged.clear();
    }
}

bool DatabaseManager::startTransaction()
{
    return m_db.transaction();
}

bool DatabaseManager::commit()
{
    return m_db.commit();
}

bool DatabaseManager::rollback()
{
    return m_db.rollback();
}

// Qt warns if the connection is still in use when it is removed, so managers and queries on it
// should be gone before this is called.
void DatabaseManager::globalShutdownDatabase()
{
    QSqlDatabase::removeDatabase(kConnectionName);
}

// Tells damage from a passing hindrance. The difference matters because CORRUPT makes
// openAndPrepare move the file aside, while UNUSABLE leaves it untouched and tries again.
DatabaseManager::Health DatabaseManager::checkHealth()
{
    QSqlQuery query(m_db);
    // quick_check answers with the single row "ok" or with rows describing the damage. A check
    // that runs but gives no row leaves the answer empty and counts as damage.
    if (query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QString answer = query.next() ? query.value(0).toString() : QString();
        if (answer == QLatin1String("ok"))
            return HEALTHY;
        qCWarning(lcDb) << "Database check reports damage:" << answer.left(200);
        return CORRUPT;
    }
    const QSqlError error = query.lastError();
    const QString code = error.nativeErrorCode();
    if (!m_quietCheck)
        qCWarning(lcDb) << "Database check failed:" << error.text() << "(SQLite code" << code << ")";
    // 11: disk image malformed, 26: not a database. Anything else (a lock held
    // past the busy time-out, say) may pass, so the file is left alone.
    if (code == QLatin1String("11") || code == QLatin1String("26"))
        return CORRUPT;
    return UNUSABLE;
}

// The order matters: the connection is closed first, then the rows are read out, and only then is
// the file moved. On success the connection is open on an empty file under the old path; on
// failure the caller closes it.
bool DatabaseManager::quarantineAndRecreate(const QString& path)
{
    m_db.close();
    // What can still be read goes into the fresh file once its schema stands.
    m_salvaged = DatabaseSalvage::read(path);
    const QString target =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename does not overwrite, so a file already standing under the target name makes
    // this fail instead of being lost.
    if (!QFile::rename(path, target)) {
        qCCritical(lcDb) << "Could not move the corrupt database" << path << "aside to" << target;
        return false;
    }
    // A journal or WAL left beside a fresh file would be played into it, so
    // they go with the damaged file (or, failing that, away).
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString sidecar = path + QLatin1String(suffix);
        if (!QFile::exists(sidecar))
            continue;
        // Removal is tried only if the rename failed, and the method gives up only if both did.
        if (!QFile::rename(sidecar, target + QLatin1String(suffix)) && !QFile::remove(sidecar)) {
            qCCritical(lcDb) << "Could not move the corrupt database" << sidecar << "aside to"
                             << target + QLatin1String(suffix);
            return false;
        }
    }
    qCWarning(lcDb) << "Corrupt database moved aside to" << target
                    << "-- starting a fresh one (local ride history starts over; rides already uploaded are "
                       "unaffected)";
    // SQLite creates the missing file, which stays empty until openAndPrepare runs the scripts.
    if (!m_db.open()) {
        qCCritical(lcDb) << "Unable to open a fresh database at" << path;
        return false;
    }
    m_salvageOutcome = DatabaseSalvage::Outcome();
    return true;
}

// A failing statement is logged and the ones after it still run; the result is false if one of
// them failed. doMigration rolls back on that, while openAndPrepare goes on after the initial
// script whatever the result. An empty file counts as success.
bool DatabaseManager::parseSqlScriptFile(const QString& fileName)
{
    QFile file(fileName);
    // qFatal ends the program. The scripts are built in as resources, so one that cannot be opened
    // means a broken build and not a state of the user's machine.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Unable to open database migration file: %s", qPrintable(fileName));
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return true;

    bool ok = true;
    const QStringList statements = detail::splitSqlStatements(detail::stripSqlComments(text));
    for (const QString& statement : statements) {
        QSqlQuery query(m_db);
        if (!query.exec(statement)) {
            qCWarning(lcDb).noquote() << "SQL statement failed in" << fileName << ":" << statement.trimmed()
                                      << "\nReason:" << query.lastError().text();
            ok = false;
        }
    }
    return ok;
}

std::vector<QString> DatabaseManager::listAvailableMigrations()
{
    initResources();
    std::vector<QString> scripts;
    QDirIterator it(kMigrationFolder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        scripts.push_back(kMigrationFolder + QLatin1Char('/') + it.fileName());
    }
    // Sorted as text, and this order is the order of execution. A script whose name begins with 10
    // would come before one beginning with 9, so numbers in the names need leading zeros.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// An empty set means that no migration is recorded and all should run; nullopt means that the list
// could not be read, and then performNewMigrations runs none.
std::optional<QSet<QString>> DatabaseManager::listPerformedMigrations()
{
    if (!m_db.isOpen()) {
        qCWarning(lcDb) << "listPerformedMigrations DB not open!";
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT filename FROM migration"))) {
        qCCritical(lcDb) << "Unable to list applied database migrations:" << query.lastError().text();
        return std::nullopt;
    }
    QSet<QString> performed;
    while (query.next())
        performed.insert(query.value(0).toString());
    return performed;
}

void DatabaseManager::performNewMigrations()
{
    const std::vector<QString> available = listAvailableMigrations();
    const std::optional<QSet<QString>> performed = listPerformedMigrations();
    if (!performed) {
        qCCritical(lcDb) << "Skipping database migrations: the list of applied migrations could not be read";
        return;
    }
    // Compares the full resource path, as doMigration records it. A script that is renamed or
    // moved to another folder would therefore count as new and run again.
    const auto first = std::find_if(available.begin(), available.end(),
                                    [&](const QString& script) { return !performed->contains(script); });
    if (first == available.end()) {
        qCDebug(lcDb) << "Database is up to date";
        return;
    }
    // The recorded scripts are expected to be a prefix of the list, so
    // everything from the first gap on runs.
    for (auto it = first; it != available.end(); ++it) {
        if (!doMigration(*it)) {
            qCCritical(lcDb) << "Stopping database migrations at" << *it;
            return;
        }
    }
}

// The script and its record share one transaction, so a script is recorded exactly when its
// changes are kept. SQLite does not nest transactions, so a script must not begin or end one
// itself.
bool DatabaseManager::doMigration(QString fileName)
{
    if (!m_db.isOpen()) {
        qCWarning(lcDb) << "doMigration DB not open!" << fileName;
        return false;
    }
    startTransaction();
    qCDebug(lcDb) << "Executing database migration" << fileName;
    if (!parseSqlScriptFile(fileName)) {
        rollback();
        qCWarning(lcDb) << "Database migration" << fileName << "failed -- rolled back, will retry at the next start";
        return false;
    }
    QSqlQuery record(m_db);
    record.prepare(QStringLiteral("INSERT INTO migration (filename, success) VALUES (:filename, 1)"));
    record.bindValue(QStringLiteral(":filename"), fileName);
    if (!record.exec()) {
        qCWarning(lcDb) << "Unable to record database migration" << fileName
                        << "-- rolled back:" << record.lastError().text();
        rollback();
        return false;
    }
    // A full disk refuses the commit itself: SQLite rolls the script back
    // (or leaves it open, rolled back here), so it is as if it never ran. The
    // scripts after it must not run then, or the recorded ones would stop
    // being a prefix of the list and the next start would run one of them
    // again and stop there.
    if (!commit()) {
        qCWarning(lcDb) << "Database migration" << fileName
                        << "could not be committed -- rolled back, will retry at the next start:"
                        << m_db.lastError().text();
        rollback();
        return false;
    }
    return true;
}

} // namespace velomira::util
