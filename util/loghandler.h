#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

class QMessageLogContext;

namespace velomira::util {

// The pattern the start-up hands to qSetMessagePattern before installing the handler.
inline constexpr const char* kLogMessagePattern =
    "%{if-warning}>>> %{endif}%{if-critical}>>> %{endif}%{if-fatal}>>> %{endif}"
    "%{type} [%{category}] [t:%{threadid}] %{message}";

// The open log file, or null: lines then go to standard error only. The
// start-up assigns it once, before installing the handler; the handler never closes it.
extern std::FILE* logFile;

// Where a fatal message leaves its error report for the next start (the data
// folder). Empty: the report is only handed to the reporter.
void setFatalReportFolder(const QString& folder);

// Qt message handler: time-stamps, thins known noisy warnings, writes each line
// to standard error and the log file under one lock; a fatal message is
// reported and aborts the process.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

namespace testing {
// Forgets how often the thinned warnings were seen.
void resetLogThinning();
} // namespace testing

} // namespace velomira::util
