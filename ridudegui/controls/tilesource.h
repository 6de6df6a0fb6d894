#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace velomira::ridudegui {

// Raster tiles of 256 px from the map-tile service for the maps of our own:
// the service's address and key are settings, tiles come over https only,
// and the ones fetched are kept on disk within a byte budget (the oldest go
// first). The key is part of every request but never of a log line or an
// error text. Lives on the GUI thread.
class TileSource : public QObject
{
    Q_OBJECT

public:
    struct Tile
    {
        QString style;
        int z = 0;
        int x = 0;
        int y = 0;
    };

    TileSource(QString cacheFolder, qint64 byteBudget, QObject* parent = nullptr);
    ~TileSource() override;

    // The service's address ("https://host[/path]") and key; ApiKeys reads
    // them from the settings.
    void setService(const QString& tileHost, const QString& key);

    // Tests serve tiles from 127.0.0.1 over plain http; nothing else may.
    static void setLoopbackHttpAllowedForTesting(bool allowed);
    static bool isAllowedTileAddress(const QUrl& url);

    // The tile from the disk cache, or a null image (a fetch then starts and
    // tileReady or tileFailed follows). May be called from the render thread
    // while the GUI thread waits for it; the fetch itself starts on the
    // source's own thread.
    QImage tile(const Tile& tile);
    qint64 cachedBytes() const { return m_cachedBytes; }
    QString lastError() const { return m_lastError; }

signals:
    void tileReady(QString style, int z, int x, int y);
    void tileFailed(QString style, int z, int x, int y);

private:
    QUrl addressOf(const Tile& tile) const;
    void fetch(const QUrl& url, const Tile& tile);
    QString fileOf(const Tile& tile) const;
    void onFinished(QNetworkReply* reply, const Tile& tile);
    void fail(const Tile& tile, const QString& error);
    void scanCache();
    void keepWithinBudget();

    QNetworkAccessManager* m_network;
    QString m_cacheFolder;
    qint64 m_byteBudget;
    qint64 m_cachedBytes = 0;
    bool m_scanned = false;
    QString m_host;
    QString m_key;
    QSet<QString> m_inFlight;
    QString m_lastError;
};

// The map-tile service of the maps: its address and key are settings, never
// part of the program.
class ApiKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString maptilerApiKey READ maptilerApiKey CONSTANT)
    Q_PROPERTY(QString tileHost READ tileHost CONSTANT)

public:
    explicit ApiKeys(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    static constexpr auto kTileKeySetting = "maps/tileKey";
    static constexpr auto kTileHostSetting = "maps/tileHost";

    QString maptilerApiKey() const;
    QString tileHost() const;
};

} // namespace velomira::ridudegui
