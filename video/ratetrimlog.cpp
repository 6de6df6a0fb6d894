/*
 * Turns playback-control samples into CSV lines and appends them to one file. The first write()
 * opens the file through openOnce(), and each row is flushed as it is written. After a failed
 * open, or a close() of the open file, later rows are dropped without a further attempt.
 */
#include "video/ratetrimlog.h"

#include "util/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velomira::video {

// Names the 19 columns in the order in which formatRow() lists its values, so a change to one
// needs the same change in the other. A file that already has content keeps the header it has.
const char* const RateTrimLog::kHeader =
    "timestamp,target_frame,target_ms,current_ms,drift_ms,base_ratio,new_rate,applied,fps,state,dt_ms,"
    "event,distance_m,speed_kmh,gradient_pct,power_w,cadence_rpm,source,buffer_pct";

RateTrimLog::RateTrimLog(QString path) : m_path(std::move(path)) {}

QString RateTrimLog::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Velomira/rate-trim.csv");
}

QString RateTrimLog::formatRow(const RateTrimRow& r)
{
    const QDateTime ts = r.timestamp.isValid() ? r.timestamp : QDateTime::currentDateTimeUtc();
    // QString::number() ignores the locale and writes a decimal point, so no number brings in a
    // comma of its own: a ratio of 1.2346 becomes 1.235.
    return QStringList{ts.toUTC().toString(Qt::ISODateWithMs),
                       QString::number(r.targetFrame),
                       QString::number(r.targetMs),
                       QString::number(r.currentMs),
                       QString::number(r.driftMs),
                       QString::number(r.baseRatio, 'f', 3),
                       QString::number(r.newRate, 'f', 3),
                       QString::number(r.applied, 'f', 3),
                       QString::number(r.fps),
                       r.state,
                       QString::number(r.dtMs),
                       r.event,
                       QString::number(r.distanceM, 'f', 1),
                       QString::number(r.speedKmh, 'f', 1),
                       QString::number(r.gradientPct, 'f', 1),
                       QString::number(r.powerW),
                       QString::number(r.cadenceRpm),
                       r.source,
                       QString::number(r.bufferPct)}
        .join(QLatin1Char(','));
}

void RateTrimLog::openOnce()
{
    if (m_openTried)
        return;
    // Set before the attempt, so a failure warns once and not again at every row.
    m_openTried = true;
    // Opening for append creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::Append | QIODevice::Text)) {
        qCWarning(lcVideo) << "VideoPlayer: cannot open rate-trim CSV" << m_path << ":" << m_file.errorString();
        return;
    }
    m_stream.setDevice(&m_file);
    if (m_file.size() == 0) {
        m_stream << kHeader << '\n';
        m_stream.flush();
    }
    qCInfo(lcVideo) << "VideoPlayer: rate-trim CSV at" << m_path;
}

void RateTrimLog::write(const RateTrimRow& row)
{
    openOnce();
    if (!m_file.isOpen())
        return;
    m_stream << formatRow(row) << '\n';
    m_stream.flush();
}

void RateTrimLog::close()
{
    if (m_file.isOpen()) {
        m_stream.flush();
        // Detached before the file closes, so the stream keeps no closed device.
        m_stream.setDevice(nullptr);
        m_file.close();
    }
}

} // namespace velomira::video
