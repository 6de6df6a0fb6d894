#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTextStream>

namespace velomira::video {

// One diagnostic row of the in-step playback control.
struct RateTrimRow
{
    QDateTime timestamp; // UTC
    qint64 targetFrame = 0;
    qint64 targetMs = 0;
    qint64 currentMs = 0;
    qint64 driftMs = 0;
    double baseRatio = 0.0;
    double newRate = 0.0;
    double applied = 0.0;
    int fps = 0;
    QString state;
    qint64 dtMs = 0;
    QString event;
    double distanceM = 0.0;
    double speedKmh = 0.0;
    double gradientPct = 0.0;
    int powerW = 0;
    int cadenceRpm = 0;
    QString source;
    int bufferPct = 0;
};

// "rate-trim.csv": opened in append mode at the first row, once per owner;
// the header is written only into an empty file. A file that cannot be
// opened costs its rows and nothing else.
class RateTrimLog
{
public:
    static const char* const kHeader;

    explicit RateTrimLog(QString path = defaultPath());

    // The documents folder's "Velomira/rate-trim.csv" (the folder is made on first use).
    static QString defaultPath();
    static QString formatRow(const RateTrimRow& row);

    void write(const RateTrimRow& row);
    void close();
    QString path() const { return m_path; }

private:
    void openOnce();

    QString m_path;
    QFile m_file;
    QTextStream m_stream;
    bool m_openTried = false;
};

} // namespace velomira::video
