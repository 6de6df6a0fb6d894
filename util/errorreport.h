#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

// Remote log lines and error reports. Nothing here talks to the network: the
// composition root registers sinks (the web API client) that receive the
// finished JSON objects. Every function may be called from any thread.
namespace velomira::util {

enum LogLevel {
    Normal = 0,
    Detail = 1,
};

enum ErrorClass {
    Crash = 1,
    Database = 2,
    Cache = 3,
    ApiContract = 4,
    DataIntegrity = 5,
    Logic = 6,
    Upload = 7,
};

using JsonSink = std::function<void(const QJsonObject&)>;

// Sinks are never removed; register them once at start-up on the GUI thread.
void registerLogger(LogLevel level, JsonSink sink);

// The current rider's id as sent in log lines and reports. It is a plain
// atomic value so that any thread can read it while sign-in replaces the
// profile; the owner of the signed-in profile keeps it up to date. -1 until
// the first call.
void setCurrentUserId(int userId);
int currentUserId();

// Replaces the error reporter. Reports written to disk by a fatal message of
// an earlier run (see restorePendingErrorReports) are handed to the new
// reporter here and their files removed.
void registerErrorReporter(JsonSink reporter);

void logLineToApi(const QString& text, LogLevel level = Normal, int rideId = 0, int videoFileId = 0);
void logLineToApi(const char* text, LogLevel level = Normal, int rideId = 0, int videoFileId = 0);
void logDetail(const char* text);

// Callers pass Q_FUNC_INFO, __LINE__ and state 1.
void reportError(ErrorClass errorClass, const QString& message, const char* function, int line, int state);

// Masks an e-mail address for log texts: "r***@example.com".
QString obfuscateEmail(const QString& email);

// Removes user folders, tokens, authorisation headers, e-mail addresses and
// URL signatures from a text before it leaves the machine.
QString redactSecrets(const QString& text);

// The error-report object for a report made now (redacted, truncated).
QJsonObject buildErrorReport(ErrorClass errorClass, const QString& message, const char* function, int line, int state);

// A fatal message ends the process before any network sink can send its
// report, so the report is written to a file in the given folder first
// (synchronously, flushed to disk). Returns false when it could not be written.
bool writePendingErrorReport(const QString& folder, const QJsonObject& report);

// Loads the reports that an earlier run left in the folder; they are sent
// once an error reporter is registered (at once when one already is).
// Returns how many were found.
int restorePendingErrorReports(const QString& folder);

namespace testing {
// Forgets the recorded reports, the cap, the reporter and the pending reports.
void resetErrorReports();
// Replaces the clock of the 60-second window; an empty function restores it.
void setReportClock(std::function<QDateTime()> clock);
// Forgets the log-line sinks and the current rider.
void resetLogLines();
} // namespace testing

} // namespace velomira::util
