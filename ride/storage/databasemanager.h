#pragma once

#include "ride/storage/databasesalvage.h"

#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QTimer;

#include <optional>
#include <vector>

namespace velomira::util {

// Owns the application's one connection to "velomira.db". Opening checks the
// file, moves a damaged one aside (copying the rows that can still be read into
// the fresh one) and brings the schema up to date with the compiled-in scripts. When the file cannot be used the connection stays
// closed for the session and the users answer empty results.
// The connection belongs to the thread that created the manager (the GUI thread).
class DatabaseManager : public QObject
{
    Q_OBJECT

public:
    enum Health { HEALTHY = 0, CORRUPT = 1, UNUSABLE = 2 };

    explicit DatabaseManager(QObject* parent = nullptr);
    DatabaseManager(const QString& path, QObject* parent = nullptr);
    ~DatabaseManager() override;

    QSqlDatabase& db() { return m_db; }

    // The file was held by another program when it was to be opened (past
    // what a statement waits for a lock): it is tried again until it answers,
    // and opened() comes then. Meanwhile the connection is closed.
    bool waitingToOpen() const;
    // How often a held file is tried again; tests shorten it.
    void setReopenInterval(int milliseconds);

    // Set when a damaged file was moved aside at this start: what the fresh
    // database kept of it, for telling the rider.
    const std::optional<DatabaseSalvage::Outcome>& salvageOutcome() const { return m_salvageOutcome; }

    bool startTransaction();
    bool commit();
    bool rollback();

    // Forgets the named connection; called once at process exit, after every user is gone.
    static void globalShutdownDatabase();

signals:
    // A file held at the start answers now, and is open and up to date.
    void opened();

public:
    // The steps of opening, public so that each can be exercised on its own.
    Health checkHealth();
    bool quarantineAndRecreate(const QString& path);
    bool parseSqlScriptFile(const QString& fileName);
    void performNewMigrations();
    bool doMigration(QString fileName);
    static std::vector<QString> listAvailableMigrations();
    std::optional<QSet<QString>> listPerformedMigrations();

private:
    void open(const QString& path);
    // Opens, checks and updates the file at the connection's path; a file
    // another program holds is closed again and tried later.
    void openAndPrepare();
    void retryOpen();

    QSqlDatabase m_db;
    QString m_path;
    QTimer* m_reopenTimer = nullptr;
    // A held file's check is logged at the first try only.
    bool m_quietCheck = false;
    // Read from a damaged file before it went aside; written once the schema stands.
    std::vector<DatabaseSalvage::Table> m_salvaged;
    std::optional<DatabaseSalvage::Outcome> m_salvageOutcome;
};

namespace detail {
// Comments ("--" to the end of the line, outside single-quoted literals) removed.
QString stripSqlComments(const QString& text);
// The statements of a script, each with its ";", cut at every ";" outside a
// single-quoted literal (a backslash escapes inside one); blank pieces dropped.
QStringList splitSqlStatements(const QString& text);
} // namespace detail

} // namespace velomira::util
