#pragma once

#include "config/version.h"

#include <QObject>

namespace velomira::util {

class DatabaseManager;

// Records the running version in the database's app_version row.
class VersionManager : public QObject
{
    Q_OBJECT

public:
    VersionManager(DatabaseManager& databaseManager, QObject* parent);

    // True when the stored row was inserted or changed; false when it was
    // already current or nothing could be stored.
    bool storeCurrentVersion(const velomira::config::Version& version);

private:
    DatabaseManager& m_databaseManager;
};

// The one-off actions of a version change (first installation, update or
// downgrade): the parsed-ride cache is emptied so every ride is parsed again.
class UpdateActionManager
{
public:
    void performUpdateActions(VersionManager& versionManager, const velomira::config::Version& version,
                              const QString& cacheFolder);
};

} // namespace velomira::util
