/*
 * Turns log lines and errors into redacted JSON objects and passes them to registered sinks.
 * reportError logs the text locally, then applies the cap and the repeat window under one mutex
 * and calls the reporter after unlocking. A report saved by writePendingErrorReport comes back
 * through restorePendingErrorReports and goes out once a reporter exists, whichever of the two is
 * registered or restored first. The rider's id is an atomic outside the mutex. The list of log
 * sinks has no lock, so registration must be finished before lines are sent.
 */
#include "util/errorreport.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velomira::util {

namespace {

// Repeats dropped by the time window do not use up this number.
constexpr int kMaxReportsPerRun = 50;
constexpr int kWindowSeconds = 60;
// In QChar units, not bytes; the " [truncated]" mark comes on top.
constexpr int kMaxMessageLength = 2000;
// Both the writer and the search at start-up use this prefix; after a change, files left under the
// old one would no longer be found.
const char* const kPendingPrefix = "pending-error-report-";

struct ClassInfo
{
    const char* name;
    int number;
    int severity;
};

// A value outside the enum ends as "Unknown" with number 0. The number also serves reportError as
// part of the key that recognises repeats.
ClassInfo classInfo(ErrorClass errorClass)
{
    switch (errorClass) {
    case Crash: return {"Crash", 1, 20};
    case Database: return {"Database", 2, 17};
    case Cache: return {"Cache", 3, 16};
    case ApiContract: return {"ApiContract", 4, 16};
    case DataIntegrity: return {"DataIntegrity", 5, 18};
    case Logic: return {"Logic", 6, 18};
    case Upload: return {"Upload", 7, 16};
    }
    return {"Unknown", 0, 16};
}

struct RecentReport
{
    int classNumber;
    QString text;
    QDateTime time;
};

struct PendingReport
{
    QString path;
    QJsonObject report;
};

// The level is the most detailed one the sink accepts, not the only one.
struct LoggerEntry
{
    LogLevel level;
    JsonSink sink;
};

// Registered once on the GUI thread before lines are sent, read afterwards.
std::vector<LoggerEntry>& loggers()
{
    static std::vector<LoggerEntry> list;
    return list;
}

std::atomic<int> g_currentUserId{-1};

// The lock guards every other field here. It is not recursive, so no sink may be called while it
// is held: a sink that reports an error itself would deadlock.
struct ReportState
{
    QMutex lock;
    JsonSink reporter;
    QList<RecentReport> recent;
    int count = 0;
    std::function<QDateTime()> clock;
    QList<PendingReport> pending;
};

ReportState& reportState()
{
    static ReportState state;
    return state;
}

struct Rule
{
    QRegularExpression pattern;
    QString replacement;
};

// The rules run in this order, each on the result of the one before. They are compiled once, on
// first use. A rule that keeps the key shows what was masked: "access_token=abc&x=1" becomes
// "access_token=***&x=1".
const std::vector<Rule>& redactionRules()
{
    using RE = QRegularExpression;
    static const std::vector<Rule> rules = {
        {RE(QStringLiteral(R"(([A-Za-z]:[\\/])?Users[\\/][^\\/\s"']+)")), QStringLiteral("~")},
        {RE(QStringLiteral(R"(/(?:Users|home)/[^/\s"']+)")), QStringLiteral("~")},
        {RE(QStringLiteral(R"([Bb]earer\s+[A-Za-z0-9._~+/=\-]+)")), QStringLiteral("Bearer ***")},
        // A header value may be a scheme and a token (Basic, Digest, ...): all of
        // the rest of the line goes.
        {RE(QStringLiteral(R"(Authorization["']?\s*[:=][^\r\n]*)"), RE::CaseInsensitiveOption),
         QStringLiteral("Authorization: ***")},
        // A JSON web token on its own, without any header around it.
        {RE(QStringLiteral(R"(\beyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]*)")), QStringLiteral("***")},
        {RE(QStringLiteral(R"(\b(access_token|refresh_token|api[_-]?key)(["']?\s*[:=]\s*["']?)[^&\s"',;}]+)"),
            RE::CaseInsensitiveOption),
         QStringLiteral("\\1\\2***")},
        {RE(QStringLiteral(R"([\w.+\-]+@[\w.\-]+\.\w+)")), QStringLiteral("***@***")},
        {RE(QStringLiteral(R"((X-Amz-Signature|X-Amz-Credential|X-Amz-Security-Token|Signature|sig)=[^&\s"']+)"),
            RE::CaseInsensitiveOption),
         QStringLiteral("\\1=***")},
    };
    return rules;
}

QString truncated(const QString& text)
{
    if (text.size() <= kMaxMessageLength)
        return text;
    return text.left(kMaxMessageLength) + QStringLiteral(" [truncated]");
}

// Call with the state's lock held, since setReportClock may replace the clock from another thread.
QDateTime nowUtc(ReportState& state)
{
    return state.clock ? state.clock() : QDateTime::currentDateTimeUtc();
}

// Expects text that is already redacted and truncated. The rider's id is the one current at this
// moment, not when the report is sent.
QJsonObject reportObject(ErrorClass errorClass, const QString& text, const char* function, int line, int state)
{
    const ClassInfo info = classInfo(errorClass);
    QJsonObject report;
    report.insert(QStringLiteral("errorSource"), QString::fromLatin1(info.name));
    report.insert(QStringLiteral("errorNumber"), info.number);
    report.insert(QStringLiteral("errorSeverity"), info.severity);
    report.insert(QStringLiteral("errorState"), state);
    report.insert(QStringLiteral("errorFunction"), function ? QString::fromLatin1(function) : QString());
    report.insert(QStringLiteral("errorLine"), line);
    report.insert(QStringLiteral("userID"), currentUserId());
    report.insert(QStringLiteral("errorMessage"), text);
    return report;
}

// Call without the state's lock. Each file goes only after the reporter has returned, so a process
// that dies before that still has the report on disk for the next start.
void sendPending(const JsonSink& reporter, const QList<PendingReport>& pending)
{
    for (const PendingReport& entry : pending) {
        reporter(entry.report);
        QFile::remove(entry.path);
    }
}

} // namespace

void registerLogger(LogLevel level, JsonSink sink)
{
    loggers().push_back({level, std::move(sink)});
}

void setCurrentUserId(int userId)
{
    g_currentUserId.store(userId);
}

int currentUserId()
{
    return g_currentUserId.load();
}

void registerErrorReporter(JsonSink reporter)
{
    ReportState& state = reportState();
    QList<PendingReport> pending;
    {
        QMutexLocker locker(&state.lock);
        state.reporter = reporter;
        // Taking the whole list under the lock gives each waiting report to one caller only. An
        // empty reporter leaves the list waiting.
        if (reporter)
            pending.swap(state.pending);
    }
    if (reporter)
        sendPending(reporter, pending);
}

void logLineToApi(const QString& text, LogLevel level, int rideId, int videoFileId)
{
    QJsonObject line;
    line.insert(QStringLiteral("logEntry"), redactSecrets(text));
    line.insert(QStringLiteral("userID"), currentUserId());
    // Ids of 0 or below mean "none" and leave the key out of the object.
    if (rideId > 0)
        line.insert(QStringLiteral("rideID"), rideId);
    if (videoFileId > 0)
        line.insert(QStringLiteral("videoFileID"), videoFileId);
    // A sink registered at Detail (1) gets Normal (0) and Detail lines; one registered at Normal
    // gets Normal lines only.
    for (const LoggerEntry& entry : loggers()) {
        if (entry.level >= level && entry.sink)
            entry.sink(line);
    }
}

void logLineToApi(const char* text, LogLevel level, int rideId, int videoFileId)
{
    logLineToApi(QString::fromUtf8(text), level, rideId, videoFileId);
}

void logDetail(const char* text)
{
    logLineToApi(QString::fromUtf8(text), Detail, 0, 0);
}

QString redactSecrets(const QString& text)
{
    QString result = text;
    for (const Rule& rule : redactionRules())
        result.replace(rule.pattern, rule.replacement);
    return result;
}

QJsonObject buildErrorReport(ErrorClass errorClass, const QString& message, const char* function, int line, int state)
{
    return reportObject(errorClass, truncated(redactSecrets(message)), function, line, state);
}

void reportError(ErrorClass errorClass, const QString& message, const char* function, int line, int state)
{
    const ClassInfo info = classInfo(errorClass);
    // Redaction must come before the cut: a token or address cut in half might no longer match its
    // pattern and would leave in part.
    const QString text = truncated(redactSecrets(message));

    // The local log comes before the cap and the repeat check, so it also shows the errors that
    // are not sent.
    if (lcUtil().isCriticalEnabled()) {
        const QString where = function ? QStringLiteral(" at %1:%2").arg(QString::fromLatin1(function)).arg(line)
                                       : QString();
        qCCritical(lcUtil).nospace() << "reportError[" << info.name << "/" << info.number << "] " << text << where;
    }

    ReportState& reports = reportState();
    JsonSink reporter;
    QJsonObject report;
    {
        QMutexLocker locker(&reports.lock);
        if (reports.count >= kMaxReportsPerRun)
            return;
        const QDateTime now = nowUtc(reports);
        const QDateTime cutoff = now.addSecs(-kWindowSeconds);
        bool repeated = false;
        // One pass drops expired entries and looks for the same class and text. An entry exactly
        // 60 seconds old still counts. A repeat does not renew the time: after a report at 0 s,
        // those at 30 s and 60 s are dropped and one at 61 s passes.
        for (auto it = reports.recent.begin(); it != reports.recent.end();) {
            if (it->time < cutoff) {
                it = reports.recent.erase(it);
                continue;
            }
            if (it->classNumber == info.number && it->text == text)
                repeated = true;
            ++it;
        }
        if (repeated)
            return;
        reports.recent.append({info.number, text, now});
        ++reports.count;
        if (!reports.reporter)
            return;
        report = reportObject(errorClass, text, function, line, state);
        // The copy keeps the sink callable after unlocking, even if another thread replaces the
        // reporter meanwhile.
        reporter = reports.reporter;
    }
    reporter(report);
}

QString obfuscateEmail(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Covers an empty text, one without "@" and one that starts with it; nothing of such a text is
    // shown.
    if (email.isEmpty() || at <= 0)
        return QStringLiteral("***");
    const QString local = email.left(at);
    const QString domain = email.mid(at);
    if (local.size() > 1)
        return local.left(1) + QStringLiteral("***") + domain;
    return QStringLiteral("***") + domain;
}

bool writePendingErrorReport(const QString& folder, const QJsonObject& report)
{
    // Plain stdio: this runs on the fatal path, where nothing may log or
    // wait on the event loop.
    static std::atomic<int> sequence{0};
    // Time, process id and a counter keep names apart, also for two reports within the same
    // millisecond.
    const QString name = QStringLiteral("%1/%2%3-%4-%5.json")
                             .arg(folder, QLatin1String(kPendingPrefix))
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QCoreApplication::applicationPid())
                             .arg(sequence.fetch_add(1));
    const QByteArray bytes = QJsonDocument(report).toJson(QJsonDocument::Compact);
    const QByteArray path = QFile::encodeName(name);
    // The search for "*.json" does not match the ".tmp" name, so a half-written file is not picked
    // up as a report.
    const QByteArray tmpPath = path + ".tmp";
    std::FILE* file = std::fopen(tmpPath.constData(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    // Each call stands before "&& ok" so that it runs even after an earlier failure; otherwise the
    // file could stay open.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    // The rename comes after fsync, so the final name appears only once the contents have been
    // flushed.
    if (!ok || std::rename(tmpPath.constData(), path.constData()) != 0) {
        std::remove(tmpPath.constData());
        return false;
    }
    return true;
}

int restorePendingErrorReports(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QString::fromLatin1(kPendingPrefix) + QStringLiteral("*.json")},
                                            QDir::Files, QDir::Name);
    QList<PendingReport> found;
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        // A file that does not hold a JSON object would fail again at every start, so it is
        // removed. One that cannot be opened is left in place.
        if (!document.isObject()) {
            qCWarning(lcUtil) << "Discarding unreadable pending error report" << path;
            QFile::remove(path);
            continue;
        }
        found.append({path, document.object()});
    }
    // Kept now because found is emptied and reused below.
    const int foundCount = int(found.size());
    if (found.isEmpty())
        return 0;

    ReportState& state = reportState();
    JsonSink reporter;
    {
        QMutexLocker locker(&state.lock);
        for (const PendingReport& entry : found) {
            // The path identifies a report, so loading the same folder twice before a reporter
            // exists does not queue it twice.
            const bool known = std::any_of(state.pending.cbegin(), state.pending.cend(),
                                           [&](const PendingReport& p) { return p.path == entry.path; });
            if (!known)
                state.pending.append(entry);
        }
        if (!state.reporter)
            return foundCount;
        reporter = state.reporter;
        // The entries are already in state.pending; the swap takes them together with any that
        // waited from earlier calls.
        found.clear();
        found.swap(state.pending);
    }
    sendPending(reporter, found);
    return foundCount;
}

namespace testing {

// The clock stays as set; only setReportClock with an empty function restores it.
void resetErrorReports()
{
    ReportState& state = reportState();
    QMutexLocker locker(&state.lock);
    state.reporter = {};
    state.recent.clear();
    state.count = 0;
    state.pending.clear();
}

void setReportClock(std::function<QDateTime()> clock)
{
    ReportState& state = reportState();
    QMutexLocker locker(&state.lock);
    state.clock = std::move(clock);
}

void resetLogLines()
{
    loggers().clear();
    g_currentUserId.store(-1);
}

} // namespace testing

} // namespace velomira::util
