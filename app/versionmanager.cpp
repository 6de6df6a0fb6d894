/*
 * Notices a change of program version by writing the running version to a single database row and
 * asking whether that write changed anything. performUpdateActions empties the ride cache on a
 * yes, and leaves it alone on a no, which also covers a database that is closed, locked or
 * failing.
 */
#include "app/versionmanager.h"

#include "importer/reallifevideocache.h"
#include "ride/storage/databasemanager.h"
#include "ride/storage/lockwait.h"
#include "util/logging.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

using velomira::importer::RealLifeVideoCache;

namespace velomira::util {

VersionManager::VersionManager(DatabaseManager& databaseManager, QObject* parent)
    : QObject(parent)
    , m_databaseManager(databaseManager)
{
}

bool VersionManager::storeCurrentVersion(const velomira::config::Version& version)
{
    QSqlDatabase database = m_databaseManager.db();
    if (!database.isOpen())
        return false;
    // Written at the start, before the window shows: another program's lock
    // leaves the row for the next start rather than holding the start.
    const velomira::ride::detail::LockWaitSuspended noWait(database);
    QSqlQuery query(database);
    // The fixed id 1 keeps the table at one row. A second insert becomes an update, and its WHERE
    // clause skips the update when version and build time are both unchanged.
    const bool prepared = query.prepare(QStringLiteral(
        "INSERT INTO app_version (id, version, build_datetime, last_updated) "
        "VALUES (1, :version, :build_datetime, :last_updated) "
        "ON CONFLICT(id) DO UPDATE SET version = excluded.version, build_datetime = excluded.build_datetime, "
        "last_updated = excluded.last_updated "
        "WHERE app_version.version <> excluded.version OR app_version.build_datetime <> excluded.build_datetime"));
    query.bindValue(QStringLiteral(":version"), version.toString());
    query.bindValue(QStringLiteral(":build_datetime"), version.buildDateTime().toString(Qt::ISODate));
    query.bindValue(QStringLiteral(":last_updated"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!prepared || !query.exec()) {
        qCWarning(lcUtil) << query.lastError().text();
        return false;
    }
    // A first start inserts and affects 1 row; the next start of the same build affects 0. A
    // rebuild with the same version but another build time affects 1 again.
    return query.numRowsAffected() > 0;
}

void UpdateActionManager::performUpdateActions(VersionManager& versionManager,
                                               const velomira::config::Version& version, const QString& cacheFolder)
{
    // The row is written before the cache is emptied, so the next start of this build finds it
    // current and keeps the refilled cache.
    if (!versionManager.storeCurrentVersion(version)) {
        qCDebug(lcUtil) << "No version update.";
        return;
    }
    qCDebug(lcUtil) << "Version update noticed, emptying rides cache.";
    RealLifeVideoCache(cacheFolder).removeAllCacheFiles();
}

} // namespace velomira::util
