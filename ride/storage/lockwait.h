#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

namespace velomira::ride::detail {

// For its lifetime, statements on the connection fail at once where another
// connection's lock holds them (instead of waiting the busy time-out on the
// calling thread); the connection's time-out comes back afterwards.
class LockWaitSuspended
{
public:
    explicit LockWaitSuspended(QSqlDatabase& db)
        : m_db(db)
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("PRAGMA busy_timeout")) && query.next())
            m_previous = query.value(0).toInt();
        query.finish();
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    ~LockWaitSuspended() { QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_previous)); }
    LockWaitSuspended(const LockWaitSuspended&) = delete;
    LockWaitSuspended& operator=(const LockWaitSuspended&) = delete;

private:
    QSqlDatabase& m_db;
    int m_previous = 5000;
};

} // namespace velomira::ride::detail
