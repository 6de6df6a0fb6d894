/*
 * Gathers the log files of the data folder and either zips them into a bundle or sends them one at
 * a time over HTTPS. An upload runs as a chain: uploadLogs fills the pending list and asks for
 * links, the reply stores one link per entry, and uploadNext handles an entry, moves the index and
 * calls itself until the list is used up. The end of the chain sums up successes and failures, and
 * falls back to a bundle if anything failed. Both routes store user and description first, because
 * the bundle writer and the summary read them, and both report through finished.
 */
#include "util/net/loguploader.h"

#include "util/errorreport.h"
#include "util/logging.h"
#include "util/net/networkpolicy.h"
#include "util/systeminfo.h"
#include "util/zip/zipwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

namespace velomira::util {

namespace {

const char* const kDefaultSupportEmail = "support@velomira.com";

QDir dataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira"));
}

// The sort puts a live log before its archives, because '.' orders before '_': velomira.log comes
// ahead of velomira_1.log.gz. Upload links are matched to files by position, so callers must keep
// the order they get here.
QList<QFileInfo> collectLogFiles(const QDir& dir)
{
    QList<QFileInfo> files = dir.entryInfoList(
        {QStringLiteral("velomira.log"), QStringLiteral("velomira_*.log.gz"), QStringLiteral("sensor.log"),
         QStringLiteral("sensor_*.log.gz"), QStringLiteral("rate-trim.csv"), QStringLiteral("rate-trim_*.csv.gz")},
        QDir::Files, QDir::NoSort);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    // QDir::Time lists the newest first, so only the latest crash dump is taken. It is appended
    // after the sort and therefore comes last.
    const QList<QFileInfo> dumps =
        dir.entryInfoList({QStringLiteral("velomira_crash_*.dmp")}, QDir::Files, QDir::Time);
    if (!dumps.isEmpty())
        files.append(dumps.first());
    return files;
}

} // namespace

LogUploader::LogUploader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_supportEmail(QString::fromLatin1(kDefaultSupportEmail))
{
}

QString LogUploader::pleaseEmail(const QString& intro, const QString& path) const
{
    return intro.arg(path) + QLatin1Char(' ') + m_supportEmail + QLatin1Char('.');
}

void LogUploader::saveLogsToFile(int userId, const QString& user, const QString& description)
{
    Q_UNUSED(userId)
    m_user = user;
    m_description = description;
    const QString path = writeLogBundleToDisk(description);
    emit progress(100);
    if (!path.isEmpty())
        emit finished(true, pleaseEmail(tr("Logs saved to:\n%1\n\nPlease email that file to"), path));
    else
        emit finished(false, tr("Could not save the log bundle. Please check that your Velomira folder exists and "
                                "your Desktop is writable."));
}

QString LogUploader::bundleFolder()
{
    // A Linux desktop need not have a Desktop folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // mkpath also returns true when the folder already exists, so the home folder is used only if
    // there is no desktop path or it cannot be created.
    if (!desktop.isEmpty() && QDir().mkpath(desktop))
        return desktop;
    return QDir::homePath();
}

// Returns the path of the finished archive, or an empty string on any failure; callers test only
// for that. It also serves as the fallback of a failed upload, so it emits no signals and leaves
// the reporting to its caller.
QString LogUploader::writeLogBundleToDisk(const QString& description)
{
    const QDir dir = dataFolder();
    if (!dir.exists()) {
        qCWarning(lcNet) << "LogUploader: log dir not found, cannot save bundle" << dir.absolutePath();
        return {};
    }
    const QList<QFileInfo> files = collectLogFiles(dir);
    if (files.isEmpty()) {
        qCWarning(lcNet) << "LogUploader: no log files to bundle in" << dir.absolutePath();
        return {};
    }

    const QString path = bundleFolder() + QLatin1Char('/')
                         + QStringLiteral("Velomira-logs-%1.zip")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
    QFile bundle(path);
    if (!bundle.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcNet) << "LogUploader: cannot open bundle for writing" << path << bundle.errorString();
        return {};
    }

    QString text;
    text += QStringLiteral("Velomira log bundle\n");
    text += QStringLiteral("Saved: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    text += QStringLiteral("App version: %1\n").arg(QCoreApplication::applicationVersion());
    text += QStringLiteral("User: %1\n").arg(m_user.isEmpty() ? QStringLiteral("(not logged in)") : m_user);
    text += QStringLiteral("Host: %1\n").arg(QSysInfo::machineHostName());
    text += QStringLiteral("OS: %1\n\n").arg(QSysInfo::prettyProductName());
    text += QStringLiteral("Problem description:\n");
    text += description.isEmpty() ? QStringLiteral("(none provided)") : description;
    text += QStringLiteral("\n");

    ZipWriter writer(&bundle);
    writer.addFile(QStringLiteral("description.txt"), text.toUtf8());
    for (const QFileInfo& file : files) {
        QFile input(file.absoluteFilePath());
        if (!input.open(QIODevice::ReadOnly)) {
            // One unreadable log does not cost the rider the bundle: the rest is still packed, and
            // the bundle still counts as saved.
            qCWarning(lcNet) << "LogUploader: skipping unreadable log file" << file.absoluteFilePath()
                             << input.errorString();
            continue;
        }
        writer.addFile(file.fileName(), &input);
    }
    writer.close();
    // The file's own buffer may still hold the end of the archive: a disk
    // that refuses it fails the bundle too.
    const bool flushed = bundle.flush();
    bundle.close();
    // Checked only after the writer and the file are closed, so that errors from writing the end
    // of the archive count too. Closing first also matters for the removal below, since Windows
    // does not delete a file that is still open.
    if (writer.status() != ZipWriter::Status::NoError || !flushed) {
        qCWarning(lcNet) << "LogUploader: zip write failed, status=" << int(writer.status()) << bundle.errorString();
        // A cut-off archive must not stay behind where the rider could mail it as if it were
        // complete.
        QFile::remove(path);
        return {};
    }
    qCInfo(lcNet) << "LogUploader: saved local log bundle to" << path;
    revealInFileManager(path);
    return path;
}

void LogUploader::revealInFileManager(const QString& path)
{
    revealInFolder(path);
}

// Replaces one UTF-16 unit at a time, so the length never changes: "my pc(1).log" becomes
// "my_pc_1_.log". A character outside the basic plane is two units, neither of which counts as a
// letter, and turns into "__".
QString LogUploader::sanitizeUploadName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        const ushort u = c.unicode();
        const bool asciiKept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                               || u == '-' || u == '.' || u == '_';
        const bool otherKept = u >= 128 && c.isLetterOrNumber();
        if (!asciiKept && !otherKept)
            c = QLatin1Char('_');
    }
    return result;
}

// Checks that there is something to send, resets the counters and asks for the links. The two
// early exits emit finished without trying a bundle, which would need the same folder and files.
void LogUploader::uploadLogs(int userId, const QString& user, const QString& description)
{
    m_user = user;
    m_description = description;
    const QDir dir = dataFolder();
    if (!dir.exists()) {
        emit finished(false, tr("Log directory not found at %1").arg(dir.absolutePath()));
        return;
    }
    const QList<QFileInfo> files = collectLogFiles(dir);
    if (files.isEmpty()) {
        emit finished(false, tr("No log files found in %1").arg(dir.absolutePath()));
        return;
    }

    // m_pending and the JSON list are filled in the same order; the answer's links are assigned by
    // index and rely on that.
    m_pending.clear();
    m_totalBytes = 0;
    QJsonArray list;
    for (const QFileInfo& file : files) {
        const QString name = sanitizeUploadName(file.fileName());
        m_pending.append({file.absoluteFilePath(), name, QUrl()});
        m_totalBytes += file.size();
        list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("size"), file.size()}});
    }
    m_nextIndex = 0;
    m_doneBytes = 0;
    m_succeeded = 0;
    m_failures.clear();

    qCInfo(lcNet).noquote() << "LogUploader: starting upload of" << m_pending.size() << "log file(s)," << m_totalBytes
                            << "bytes total, userId=" << userId;

    if (!uploadUrlProvider) {
        failWithoutLinks(QStringLiteral("no upload URL provider"));
        return;
    }
    // The links may arrive after the creator has deleted this object; the guarded pointer then
    // reads null and the answer is dropped.
    QPointer<LogUploader> self(this);
    uploadUrlProvider(sanitizeUploadName(QSysInfo::machineHostName()), list,
                      [self](const QList<QString>& urls, const QString& error) {
                          if (!self)
                              return;
                          if (!error.isEmpty()) {
                              self->failWithoutLinks(
                                  QStringLiteral("could not get upload links from Velomira (%1)").arg(error));
                          } else if (urls.size() == self->m_pending.size()) {
                              // Runs only when there is exactly one link per file, so the index is
                              // valid in both lists. A malformed or non-https link becomes an
                              // empty QUrl, which uploadNext records as a failure of that file
                              // alone while the others still go out.
                              for (qsizetype i = 0; i < urls.size(); ++i) {
                                  const QUrl url = QUrl::fromEncoded(urls[i].toLatin1(), QUrl::StrictMode);
                                  // A link that is not https would send the rider's logs in the clear.
                                  self->m_pending[i].url =
                                      url.scheme() == QLatin1String("https") ? url : QUrl();
                              }
                              self->uploadNext();
                          } else {
                              self->failWithoutLinks(QStringLiteral("could not get upload links from Velomira (%1 of %2)")
                                                         .arg(QString::number(urls.size()),
                                                              QString::number(self->m_pending.size())));
                          }
                      });
}

// Moves the index past the last entry, so that uploadNext skips all sending and goes straight to
// the summary, with its bundle fallback.
void LogUploader::failWithoutLinks(const QString& reason)
{
    qCWarning(lcNet) << "LogUploader: no upload URLs -" << reason;
    m_failures.append(reason);
    m_nextIndex = int(m_pending.size());
    uploadNext();
}

// Handles one entry per call. Every outcome, whether skipped, failed or stored, must add the
// file's bytes, advance the index and call this again, or finished would never be emitted. Only
// one request runs at a time, which is why a single m_currentBytes is enough.
void LogUploader::uploadNext()
{
    if (m_nextIndex < m_pending.size()) {
        const PendingFile entry = m_pending.at(m_nextIndex);
        QFile file(entry.path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_failures.append(QStringLiteral("%1: cannot open for reading (%2)").arg(entry.path, file.errorString()));
            // A skipped file still counts as done, otherwise the percentage would lag for the rest
            // of the run.
            m_doneBytes += QFileInfo(entry.path).size();
            ++m_nextIndex;
            uploadNext();
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        m_currentBytes = bytes.size();
        if (!entry.url.isValid()) {
            m_failures.append(QStringLiteral("%1: no upload link").arg(entry.name));
            m_doneBytes += m_currentBytes;
            ++m_nextIndex;
            uploadNext();
            return;
        }

        QNetworkRequest request(entry.url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        // Starts from the default configuration, so the extra certificates add to the usual ones
        // rather than replace them.
        if (!m_extraCa.isEmpty()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.addCaCertificates(m_extraCa);
            request.setSslConfiguration(configuration);
        }
        const NetworkPolicy policy;
        // prepare changes the request and so must run before put; guard attaches its checks to the
        // reply and can only run after it.
        policy.prepare(request);
        QNetworkReply* reply = m_network->put(request, bytes);
        policy.guard(reply);
        QPointer<LogUploader> self(this);
        connect(reply, &QNetworkReply::uploadProgress, reply, [self](qint64 sent, qint64) {
            // The total is zero when all the files are empty, and the division below would fail.
            if (!self || self->m_totalBytes <= 0)
                return;
            // With 1000 bytes in total, 400 done and 250 of this file sent, this gives 65. A log
            // may have grown since it was listed and push the value over 100; the clamp stops at
            // 99, as 100 is kept for the end.
            const qint64 percent = (self->m_doneBytes + sent) * 100 / self->m_totalBytes;
            emit self->progress(int(std::clamp<qint64>(percent, 0, 99)));
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, entry] {
            // The reply is still emitting this signal, so it may not be deleted directly.
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError) {
                // Qt's error text repeats the address, signature and all.
                QString error = NetworkPolicy::errorText(reply);
                // The address can appear fully encoded or in Qt's readable form, for example with
                // "%20" shown as a space, so both spellings are replaced by one without the query.
                error.replace(entry.url.toString(QUrl::FullyEncoded), entry.url.toString(QUrl::RemoveQuery));
                error.replace(entry.url.toString(), entry.url.toString(QUrl::RemoveQuery));
                error = redactSecrets(error);
                m_failures.append(QStringLiteral("%1: %2").arg(entry.name, error));
                // Logs the cleaned text, as m_failures does: those entries later reach the
                // summary, the API log line and the support notifier.
                qCWarning(lcNet) << "LogUploader: failed" << entry.path << "-" << error;
            } else if (const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                       status < 200 || status > 299) {
                // Only a 2xx answer says the storage kept the file.
                m_failures.append(QStringLiteral("%1: HTTP status %2").arg(entry.name).arg(status));
                qCWarning(lcNet) << "LogUploader: not stored" << entry.path << "- HTTP status" << status;
            } else {
                ++m_succeeded;
                // The query holds the storage signature: never logged.
                qCDebug(lcNet) << "LogUploader: uploaded" << entry.path << "to"
                               << entry.url.toString(QUrl::RemoveQuery);
            }
            m_doneBytes += m_currentBytes;
            ++m_nextIndex;
            uploadNext();
        });
        return;
    }

    bool success = false;
    QString summary;
    // A single failure is enough to take the other branch, even if all other files were stored.
    if (m_failures.isEmpty() && m_succeeded > 0) {
        summary = tr("Logs uploaded successfully. Support will be in touch.");
        success = true;
        // Without a user name neither the API line nor the notifier is used; the rider still gets
        // the summary.
        if (!m_user.isEmpty()) {
            logLineToApi(QStringLiteral("User %1 uploaded logs to Wasabi").arg(m_user), Normal, 0, 0);
            if (supportNotifier)
                supportNotifier(m_succeeded, m_description, QString(), QString());
        }
    } else {
        const QString joined = m_failures.join(QStringLiteral("; "));
        const int attempted = m_succeeded + int(m_failures.size());
        summary = m_succeeded > 0
                      ? tr("Log upload partially failed (%1 of %2 succeeded): %3")
                            .arg(QString::number(m_succeeded), QString::number(attempted), joined)
                      : tr("Log upload failed: %1").arg(joined);
        // Collects the logs afresh, so the bundle also holds files that were already uploaded. If
        // it cannot be written, the summary simply leaves out the request to email it.
        const QString bundle = writeLogBundleToDisk(m_description);
        if (!bundle.isEmpty())
            summary += QStringLiteral("\n\n")
                       + pleaseEmail(tr("A copy of your logs was saved to:\n%1\n\nPlease email that file to"), bundle);
        if (!m_user.isEmpty()) {
            logLineToApi(QStringLiteral("User %1 log upload FAILED (%2 of %3 succeeded): %4")
                             .arg(m_user, QString::number(m_succeeded), QString::number(attempted), joined),
                         Normal, 0, 0);
            if (supportNotifier)
                supportNotifier(m_succeeded, m_description,
                                QStringLiteral("%1 of %2 file(s) uploaded. %3")
                                    .arg(QString::number(m_succeeded), QString::number(attempted), joined),
                                bundle);
        }
    }
    emit progress(100);
    // Stays the last step: the creator may delete this object once it hears the signal, so no
    // member may be used after it.
    emit finished(success, summary);
}

} // namespace velomira::util
