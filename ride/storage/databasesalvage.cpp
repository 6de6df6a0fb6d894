#include "ride/storage/databasesalvage.h"

#include "model/quantities.h"
#include "util/logging.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace velomira::util {

namespace {

const QString kSalvageConnection = QStringLiteral("VMRA_DB_SALVAGE");
constexpr qint64 kHeaderSize = 100;
// Past a damaged stretch the next readable row is looked for this far ahead,
// doubling each time.
constexpr int kFurthestProbeExponent = 40;
// Rows looked up one by one past damage before seeks take over: more than
// one damaged page of this schema can hold.
constexpr int kLookupsPastDamage = 4096;

// Names come out of a damaged file: only plain identifiers go into a statement.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return names;
    while (query.next()) {
        const QString name = query.value(1).toString();
        if (isPlainIdentifier(name))
            names.append(name);
    }
    return names;
}

quint32 readBigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

void writeBigEndian(QByteArray& bytes, int at, int size, quint32 value)
{
    for (int i = size - 1; i >= 0; --i) {
        bytes[at + i] = char(value & 0xFF);
        value >>= 8;
    }
}

bool isPageSize(qint64 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The page size that page 1's b-tree header fits: its cells lie between the
// start of the cell content and the end of the page.
qint64 inferPageSize(const QByteArray& firstPage, qint64 fileSize)
{
    if (firstPage.size() < 112)
        return 4096;
    const quint8 type = quint8(firstPage.at(100));
    const int pointers = type == 0x05 ? 112 : 108;
    const int cells = int(readBigEndian(firstPage, 103, 2));
    qint64 contentStart = readBigEndian(firstPage, 105, 2);
    if (contentStart == 0)
        contentStart = 65536;
    qint64 fallback = 0;
    for (qint64 size = 512; size <= 65536; size *= 2) {
        if (contentStart > size)
            continue;
        bool fits = pointers + 2 * cells <= qMin<qint64>(size, firstPage.size());
        for (int i = 0; fits && i < cells; ++i) {
            const qint64 cell = readBigEndian(firstPage, pointers + 2 * i, 2);
            fits = cell >= contentStart && cell < size;
        }
        if (!fits)
            continue;
        if (fileSize % size == 0)
            return size;
        if (fallback == 0)
            fallback = size;
    }
    return fallback != 0 ? fallback : 4096;
}

// Every row of one table that can still be read, in rowid order. A scan runs
// until it meets damage; past it single lookups go on row by row (a damaged
// page holds a few hundred rows at most), and a longer damaged stretch is
// jumped by seeks that reach ever further, after which the rows just before
// the one reached are looked up backwards.
std::vector<QVariantList> readableRows(QSqlDatabase& db, const QString& table, const QStringList& columns,
                                       bool* damaged)
{
    QStringList quotedColumns;
    for (const QString& column : columns)
        quotedColumns.append(quoted(column));
    const QString columnList = quotedColumns.join(QStringLiteral(", "));
    const QString scanText = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                                 .arg(columnList, quoted(table));
    const QString seekText =
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT 1").arg(quoted(table));
    const QString lookupText = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columnList, quoted(table));

    std::map<qint64, QVariantList> rows;
    auto rowOf = [&columns](const QSqlQuery& query, int first) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row.append(query.value(first + i));
        return row;
    };
    QSqlQuery lookup(db);
    lookup.setForwardOnly(true);
    const bool canLookUp = lookup.prepare(lookupText);
    auto lookUp = [&](qint64 id) {
        if (!canLookUp)
            return false;
        lookup.addBindValue(id);
        const bool found = lookup.exec() && lookup.next();
        if (found)
            rows[id] = rowOf(lookup, 0);
        lookup.finish();
        return found;
    };
    auto seekBeyond = [&](qint64 from) -> std::optional<qint64> {
        for (int exponent = 0; exponent <= kFurthestProbeExponent; ++exponent) {
            QSqlQuery seek(db);
            seek.setForwardOnly(true);
            if (!seek.prepare(seekText))
                return std::nullopt;
            seek.addBindValue(from + (qint64(1) << exponent));
            if (!seek.exec())
                continue;
            if (seek.next())
                return seek.value(0).toLongLong();
            if (!seek.lastError().isValid())
                return std::nullopt; // nothing further: the damage reaches the end
        }
        return std::nullopt;
    };
    auto result = [&rows] {
        std::vector<QVariantList> list;
        list.reserve(rows.size());
        for (auto& entry : rows)
            list.push_back(std::move(entry.second));
        return list;
    };

    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        QSqlQuery scan(db);
        scan.setForwardOnly(true);
        bool broken = !scan.prepare(scanText);
        if (!broken) {
            scan.addBindValue(last);
            broken = !scan.exec();
        }
        while (!broken && scan.next()) {
            last = scan.value(0).toLongLong();
            rows[last] = rowOf(scan, 1);
        }
        if (!broken && !scan.lastError().isValid())
            return result();
        *damaged = true;

        const qint64 base = last == std::numeric_limits<qint64>::min() ? 0 : last;
        qint64 id = base + 1;
        bool resumed = false;
        for (int misses = 0; misses < kLookupsPastDamage; ++misses, ++id) {
            if (lookUp(id)) {
                last = id;
                resumed = true;
                break;
            }
        }
        if (resumed)
            continue;
        const std::optional<qint64> reached = seekBeyond(id - 1);
        if (!reached)
            return result();
        int misses = 0;
        for (qint64 back = *reached - 1; back >= id && misses < kLookupsPastDamage; --back)
            misses = lookUp(back) ? 0 : misses + 1;
        last = *reached - 1;
    }
}

// A rider's own activity without an upload row for a target lost it with
// the damage: every such row where the upload table itself was damaged (a
// lost page takes the rows of some rides, and a part of those of one), else
// only those of an activity without any row (a ride that had nowhere to go
// has none either; queued again, it is closed at once without a request).
// Whether the rides arrived is not known, so each goes back into the queue,
// where the uploaders ask each service first and send only what it does not
// hold. The service id of the product's own service is proof enough that the
// ride is there.
int requeueLostUploads(QSqlDatabase& db, const QStringList& present, bool uploadRowsLost)
{
    if (!present.contains(QLatin1String("activity")) || !present.contains(QLatin1String("rider"))
        || !present.contains(QLatin1String("activity_upload")))
        return 0;
    QSqlQuery lost(db);
    const QString missing = uploadRowsLost ? QStringLiteral("(SELECT count(*) FROM activity_upload u WHERE "
                                                            "u.activity_id = a.id) < 4")
                                           : QStringLiteral("NOT EXISTS (SELECT 1 FROM activity_upload u WHERE "
                                                            "u.activity_id = a.id)");
    if (!lost.exec(
            QStringLiteral("SELECT a.id, a.vmra_id IS NOT NULL FROM activity a JOIN rider r ON r.id = a.rider_id "
                           "WHERE r.vmra_id IS NOT NULL AND %1")
                .arg(missing))) {
        qCWarning(lcDb) << "Cannot look for activities whose upload state was lost:" << lost.lastError().text();
        return 0;
    }
    std::vector<std::pair<int, bool>> activities;
    while (lost.next())
        activities.emplace_back(lost.value(0).toInt(), lost.value(1).toBool());

    int requeued = 0;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO activity_upload (activity_id, target, status) VALUES (?, ?, ?)"));
    for (const auto& [id, onOwnService] : activities) {
        bool queued = false;
        for (const velomira::model::UploadTarget target :
             {velomira::model::UploadTarget::Velomira, velomira::model::UploadTarget::Strava,
              velomira::model::UploadTarget::TrainingPeaks, velomira::model::UploadTarget::IntervalsIcu}) {
            const bool arrived = target == velomira::model::UploadTarget::Velomira && onOwnService;
            insert.addBindValue(id);
            insert.addBindValue(velomira::model::uploadTargetName(target));
            insert.addBindValue(arrived ? QStringLiteral("OK") : QStringLiteral("INITIAL"));
            if (insert.exec() && insert.numRowsAffected() > 0 && !arrived)
                queued = true;
        }
        if (queued)
            ++requeued;
    }
    return requeued;
}

// An upload row's state as a damaged page gave it back: a status that is none
// the program writes, or a count or a time that is no number, cannot be
// trusted. Such a row waits to be sent again, and the uploaders ask the
// service first; it is never taken for given up.
QVariantList trustedUploadRow(const QStringList& columns, QVariantList row)
{
    static const QSet<QString> statuses{QStringLiteral("INITIAL"), QStringLiteral("PREPARED"), QStringLiteral("OK"),
                                        QStringLiteral("FAIL"),    QStringLiteral("MERGED"),   QStringLiteral("QUEUED"),
                                        QStringLiteral("NOT_SENT")};
    const auto isWholeNumber = [](const QVariant& value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    };
    const qsizetype status = columns.indexOf(QLatin1String("status"));
    if (status < 0 || status >= row.size())
        return row;
    const QVariant& stored = row.at(status);
    bool trusted = stored.typeId() == QMetaType::QString && statuses.contains(stored.toString());
    const qsizetype attempts = columns.indexOf(QLatin1String("attempts"));
    if (attempts >= 0 && attempts < row.size() && !row.at(attempts).isNull()
        && (!isWholeNumber(row.at(attempts)) || row.at(attempts).toLongLong() < 0)) {
        row[attempts] = 0;
        trusted = false;
    }
    const qsizetype notBefore = columns.indexOf(QLatin1String("not_before"));
    if (notBefore >= 0 && notBefore < row.size() && !row.at(notBefore).isNull() && !isWholeNumber(row.at(notBefore)))
        row[notBefore] = QVariant();
    if (!trusted) {
        row[status] = QStringLiteral("INITIAL");
        if (attempts >= 0 && attempts < row.size())
            row[attempts] = 0;
    }
    return row;
}

} // namespace

bool DatabaseSalvage::repairHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < kHeaderSize)
        return false;
    QByteArray first = file.read(65536);
    const qint64 fileSize = file.size();

    first.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    qint64 pageSize = readBigEndian(first, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (!isPageSize(pageSize)) {
        pageSize = inferPageSize(first, fileSize);
        writeBigEndian(first, 16, 2, pageSize == 65536 ? 1 : quint32(pageSize));
    }
    // The copy is read alone, without the write-ahead log it may have had.
    first[18] = char(1);
    first[19] = char(1);
    if (pageSize - quint8(first.at(20)) < 480)
        first[20] = char(0);
    first[21] = char(64);
    first[22] = char(32);
    first[23] = char(32);
    const qint64 pages = (fileSize + pageSize - 1) / pageSize;
    writeBigEndian(first, 28, 4, quint32(pages));
    // The page count above counts only while this copy of the change counter matches.
    first.replace(92, 4, first.mid(24, 4));
    const quint32 schemaFormat = readBigEndian(first, 44, 4);
    if (schemaFormat < 1 || schemaFormat > 4)
        writeBigEndian(first, 44, 4, 4);
    const quint32 encoding = readBigEndian(first, 56, 4);
    if (encoding < 1 || encoding > 3)
        writeBigEndian(first, 56, 4, 1);

    if (!file.seek(0) || file.write(first.left(kHeaderSize)) != kHeaderSize)
        return false;
    if (fileSize % pageSize != 0 && !file.resize(pages * pageSize))
        return false;
    return file.flush();
}

std::vector<DatabaseSalvage::Table> DatabaseSalvage::read(const QString& path)
{
    std::vector<Table> tables;
    const QString copy = path + QStringLiteral(".salvage");
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        qCWarning(lcDb) << "Could not copy the damaged database" << path << "to read what survived";
        return tables;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    if (!repairHeader(copy)) {
        QFile::remove(copy);
        return tables;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSalvageConnection);
        db.setDatabaseName(copy);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery list(db);
            QStringList names;
            if (list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                while (list.next())
                    names.append(list.value(0).toString());
            } else {
                qCWarning(lcDb) << "Nothing of the damaged database" << path << "can be read:" << list.lastError().text();
            }
            for (const QString& name : std::as_const(names)) {
                if (!isPlainIdentifier(name) || name.startsWith(QLatin1String("sqlite_"))
                    || name == QLatin1String("migration"))
                    continue;
                Table table{name, columnsOf(db, name), {}};
                if (table.columns.isEmpty())
                    continue;
                table.rows = readableRows(db, name, table.columns, &table.damaged);
                tables.push_back(std::move(table));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kSalvageConnection);
    QFile::remove(copy);
    return tables;
}

DatabaseSalvage::Outcome DatabaseSalvage::write(QSqlDatabase& db, const std::vector<Table>& tables)
{
    const QStringList present = db.tables();
    int copied = 0;
    db.transaction();
    for (const Table& table : tables) {
        if (!present.contains(table.name) || table.rows.empty())
            continue;
        const QStringList target = columnsOf(db, table.name);
        QList<int> taken;
        QStringList names;
        for (int i = 0; i < table.columns.size(); ++i) {
            if (target.contains(table.columns[i])) {
                taken.append(i);
                names.append(quoted(table.columns[i]));
            }
        }
        if (taken.isEmpty())
            continue;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(table.name), names.join(QStringLiteral(", ")),
                                QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        const bool uploads = table.name == QLatin1String("activity_upload");
        for (const QVariantList& stored : table.rows) {
            const QVariantList row = uploads ? trustedUploadRow(table.columns, stored) : stored;
            for (const int i : std::as_const(taken))
                insert.addBindValue(row.at(i));
            if (insert.exec() && insert.numRowsAffected() > 0)
                ++copied;
        }
    }

    // An activity is listed with its ride, rider and metrics; where those rows
    // were lost, stand-ins keep it in the history.
    if (present.contains(QLatin1String("activity"))) {
        QSqlQuery fill(db);
        if (present.contains(QLatin1String("ride")))
            fill.exec(QStringLiteral("INSERT OR IGNORE INTO ride (id, vmra_id, local_ride, name) "
                                     "SELECT DISTINCT a.ride_id, NULL, 1, a.course_name FROM activity a "
                                     "WHERE NOT EXISTS (SELECT 1 FROM ride r WHERE r.id = a.ride_id)"));
        if (present.contains(QLatin1String("rider")))
            fill.exec(QStringLiteral("INSERT OR IGNORE INTO rider (id, vmra_id, name) "
                                     "SELECT DISTINCT a.rider_id, NULL, 'Rider ' || a.rider_id FROM activity a "
                                     "WHERE NOT EXISTS (SELECT 1 FROM rider u WHERE u.id = a.rider_id)"));
        if (present.contains(QLatin1String("activity_metrics")))
            fill.exec(QStringLiteral("INSERT INTO activity_metrics (activity_id) SELECT a.id FROM activity a "
                                     "WHERE NOT EXISTS (SELECT 1 FROM activity_metrics m WHERE m.activity_id = a.id)"));
    }
    // The upload table counts as damaged where it could not be read at all, too.
    const auto uploads = std::find_if(tables.begin(), tables.end(), [](const Table& table) {
        return table.name == QLatin1String("activity_upload");
    });
    const int requeued = requeueLostUploads(db, present, uploads == tables.end() || uploads->damaged);
    db.commit();

    Outcome outcome;
    outcome.requeued = requeued;
    QSqlQuery count(db);
    if (present.contains(QLatin1String("activity")) && count.exec(QStringLiteral("SELECT count(*) FROM activity"))
        && count.next())
        outcome.activities = count.value(0).toInt();
    qCWarning(lcDb) << "Copied" << copied << "readable rows of the damaged database;" << outcome.activities
                    << "activities kept," << requeued << "of them queued for upload again";
    return outcome;
}

} // namespace velomira::util
