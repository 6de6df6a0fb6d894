#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace velomira::util {

// What a damaged database file still gives up, read before the file is moved
// aside and written into the fresh one once its schema stands, so that a
// rider keeps the history that survived.
class DatabaseSalvage
{
public:
    struct Table
    {
        QString name;
        QStringList columns;
        std::vector<QVariantList> rows;
        // Some of its rows could not be read.
        bool damaged = false;
    };

    // Reads every row that can still be read from the file at path, table by
    // table, from a copy whose header is repaired where a value is impossible
    // (the file itself is not touched). Internal tables are left out.
    static std::vector<Table> read(const QString& path);

    struct Outcome
    {
        // Activities in the fresh database afterwards.
        int activities = 0;
        // Of those, the rider's own whose upload state was lost and that wait to be sent again.
        int requeued = 0;
    };

    // Copies the rows into the tables of db that exist there too, by the
    // columns both sides know, keeping their ids; rows that clash with one
    // already there are skipped. Then an activity whose ride, rider or
    // metrics row did not survive gets a stand-in, so that it is still
    // listed, and a rider's own activity whose upload rows were lost goes
    // back into the upload queue for each target it lacks a row for.
    static Outcome write(QSqlDatabase& db, const std::vector<Table>& tables);

    // The 100-byte header of an SQLite file with impossible values (the
    // magic text, page size, format bytes, page count) set to what this
    // file can only have meant, and the file padded to whole pages. False
    // when the file is too short to hold a header.
    static bool repairHeader(const QString& path);
};

} // namespace velomira::util
