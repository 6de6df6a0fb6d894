/*
 * Opens an SQLite connection registered under a name with Qt and makes sure one table exists in
 * it. Only the name is kept as a member; db() looks the connection up by it at each call. Failures
 * are logged and not returned: a failed open shows as a closed db(), a failed table creation
 * leaves the connection open.
 */
#include "util/databasemanager.h"

#include "util/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace velomira::util {

DatabaseManager::DatabaseManager(QObject* parent)
    : DatabaseManager(defaultDatabasePath(), defaultConnectionName(), parent)
{
}

DatabaseManager::DatabaseManager(const QString& databasePath, const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{
    open(databasePath);
}

QString DatabaseManager::defaultConnectionName()
{
    return QStringLiteral("velomira");
}

QString DatabaseManager::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira/velomira.db");
}

void DatabaseManager::open(const QString& databasePath)
{
    // A name already registered is reused, because addDatabase() with it would replace the
    // existing connection; false keeps the lookup from opening it.
    QSqlDatabase database = QSqlDatabase::contains(m_connectionName)
                                ? QSqlDatabase::database(m_connectionName, false)
                                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // Already open: databasePath is ignored and the table is not checked.
    if (database.isOpen())
        return;
    // SQLite creates a missing file but not its missing folders.
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    database.setDatabaseName(databasePath);
    if (!database.open()) {
        qCWarning(lcDb) << "Unable to open the database" << databasePath << database.lastError().text();
        return;
    }
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS app_version ("
                                   "id INTEGER PRIMARY KEY, "
                                   "version TEXT NOT NULL, "
                                   "build_datetime datetime NOT NULL, "
                                   "last_updated datetime DEFAULT CURRENT_TIMESTAMP)")))
        qCWarning(lcDb) << "Unable to create the version table" << query.lastError().text();
}

QSqlDatabase DatabaseManager::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void DatabaseManager::globalShutdownDatabase()
{
    // Removes only the default name; a connection under another name stays registered.
    QSqlDatabase::removeDatabase(defaultConnectionName());
}

} // namespace velomira::util
