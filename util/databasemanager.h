#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace velomira::util {

// Owns the application's SQLite connection ("velomira.db" in the data
// folder) under its connection name. db() is not open when the database could
// not be opened; callers then store nothing. The activity store's schema
// arrives with its migrations; only the version row's table is ensured here.
class DatabaseManager : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseManager(QObject* parent = nullptr);
    // Another file and connection name (tests, tools).
    DatabaseManager(const QString& databasePath, const QString& connectionName, QObject* parent = nullptr);

    QSqlDatabase db() const;
    QString connectionName() const { return m_connectionName; }

    static QString defaultConnectionName();
    static QString defaultDatabasePath();
    // Removes the application's named connection; once, after everything
    // that used it is gone.
    static void globalShutdownDatabase();

private:
    void open(const QString& databasePath);

    QString m_connectionName;
};

} // namespace velomira::util
