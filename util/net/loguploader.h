#pragma once

#include <QFileInfo>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace velomira::util {

// Hands the rider's logs to support: a zip bundle on the desktop, or an
// upload of every log file to its own pre-signed storage address (with a
// bundle as the fallback). One operation per object; the creator deletes it
// after finished().
class LogUploader : public QObject
{
    Q_OBJECT

public:
    using SupportNotifier = std::function<void(int uploadedCount, const QString& description,
                                               const QString& failureSummary, const QString& bundlePath)>;
    using UrlReply = std::function<void(const QList<QString>& urls, const QString& error)>;
    using UploadUrlProvider = std::function<void(const QString& host, const QJsonArray& files, UrlReply reply)>;

    explicit LogUploader(QObject* parent = nullptr);

    SupportNotifier supportNotifier;
    UploadUrlProvider uploadUrlProvider;

    // The address riders are asked to e-mail a bundle to (a setting).
    void setSupportEmail(const QString& email) { m_supportEmail = email; }
    // Extra trusted CA certificates for the storage host (a setting; tests use it).
    void addCaCertificates(const QList<QSslCertificate>& certificates) { m_extraCa += certificates; }

    void saveLogsToFile(int userId, const QString& user, const QString& description);
    void uploadLogs(int userId, const QString& user, const QString& description);
    QString writeLogBundleToDisk(const QString& description);

    static void revealInFileManager(const QString& path);
    // Letters, digits, "-", "." and "_" stay; every other character becomes "_".
    static QString sanitizeUploadName(const QString& name);
    // The desktop folder, created when missing; the home folder when it cannot be.
    static QString bundleFolder();

signals:
    void progress(int percentage);
    void finished(bool success, QString summary);

private:
    struct PendingFile
    {
        QString path;
        QString name;
        QUrl url;
    };

    void uploadNext();
    void failWithoutLinks(const QString& reason);
    QString pleaseEmail(const QString& intro, const QString& path) const;

    QNetworkAccessManager* m_network;
    QString m_supportEmail;
    QList<QSslCertificate> m_extraCa;
    QList<PendingFile> m_pending;
    int m_nextIndex = 0;
    QString m_user;
    QString m_description;
    int m_succeeded = 0;
    QList<QString> m_failures;
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
    qint64 m_currentBytes = 0;
};

} // namespace velomira::util
