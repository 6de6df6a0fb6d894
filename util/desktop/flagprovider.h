#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace velomira::util {

// Country flags by country name: from memory, from the disk cache under the
// cache location, or fetched from the static file host in the background
// (announced by flagLoaded). A download the network or the host broke off is
// tried again a few times before the country counts as failed for the run;
// a host that answers there is no such flag is not asked again. GUI thread only.
class FlagProvider : public QObject
{
    Q_OBJECT

public:
    explicit FlagProvider(QObject* parent = nullptr);

    static FlagProvider& instance();

    // The static file host's base address (a setting); the default serves
    // until the composition root sets it.
    void setStaticFileHost(const QString& baseUrl);
    QString staticFileHost() const { return m_baseUrl; }

    // The flag, or a null pixmap when it is not available now.
    QPixmap flagFor(const QString& country);
    // A download of the flag is under way, or waits to be tried again;
    // flagLoaded() follows if it succeeds.
    bool isFetching(const QString& country) const { return m_pending.contains(country); }
    // The download address, or empty when the country name is not usable.
    QString urlForCountry(const QString& country) const;

    // The name used for the file and the address: apostrophes removed,
    // blanks to underscores; empty when anything outside [A-Za-z0-9_-] is left.
    static QString flagFileStem(const QString& country);

signals:
    void flagLoaded(QString country);
    // A download ended, loaded or failed: isFetching() has changed.
    void fetchEnded();

private:
    QString cacheFolder();
    void fetch(const QString& country, const QString& path, int attempt);
    void onFinished(QNetworkReply* reply, const QString& country, const QString& path, int attempt);

    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    QString m_cacheFolder;
    bool m_cacheFolderReady = false;
    QHash<QString, QPixmap> m_flags;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};

} // namespace velomira::util
