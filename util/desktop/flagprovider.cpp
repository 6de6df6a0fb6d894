#include "util/desktop/flagprovider.h"

#include "util/logging.h"
#include "util/net/networkpolicy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>

namespace velomira::util {

namespace {

const char* const kDefaultStaticFileHost = "https://static.velomira.com";

} // namespace

FlagProvider::FlagProvider(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_baseUrl(QString::fromLatin1(kDefaultStaticFileHost))
{
}

FlagProvider& FlagProvider::instance()
{
    // Pixmaps must go before the application object does, so the provider is
    // deleted when the application ends rather than by the static destructors.
    static FlagProvider* const provider = [] {
        static FlagProvider* created = nullptr;
        created = new FlagProvider(nullptr);
        qAddPostRoutine([] {
            delete created;
            created = nullptr;
        });
        return created;
    }();
    return *provider;
}

void FlagProvider::setStaticFileHost(const QString& baseUrl)
{
    m_baseUrl = baseUrl;
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QString FlagProvider::flagFileStem(const QString& country)
{
    QString stem = country;
    stem.remove(QLatin1Char('\''));
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The name comes from the catalogue and ends up in a file path and an
    // address: nothing but plain letters, digits, "_" and "-" may pass.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return allowed.match(stem).hasMatch() ? stem : QString();
}

QString FlagProvider::urlForCountry(const QString& country) const
{
    const QString stem = flagFileStem(country);
    if (stem.isEmpty())
        return {};
    return m_baseUrl + QStringLiteral("/Images/Flags/") + stem + QStringLiteral(".png");
}

QString FlagProvider::cacheFolder()
{
    if (!m_cacheFolderReady) {
        m_cacheFolderReady = true;
        m_cacheFolder = QStringLiteral("%1/%2").arg(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                                     QStringLiteral("thumbnails/flags"));
        QDir dir(m_cacheFolder);
        if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
            qCCritical(lcUtil, "FlagProvider: failed to create disk cache dir %s",
                       qPrintable(dir.absolutePath()));
        m_cacheFolder = dir.absolutePath();
    }
    return m_cacheFolder;
}

QPixmap FlagProvider::flagFor(const QString& country)
{
    if (country.isEmpty() || m_failed.contains(country))
        return {};
    const auto known = m_flags.constFind(country);
    if (known != m_flags.cend())
        return *known;

    const QString stem = flagFileStem(country);
    const QString folder = cacheFolder();
    const QString path = QFileInfo(folder + QLatin1Char('/') + stem + QStringLiteral(".png")).absoluteFilePath();
    if (stem.isEmpty() || !path.startsWith(folder + QLatin1Char('/'))) {
        qCDebug(lcUtil) << "FlagProvider: no flag for unusable country name" << country;
        m_failed.insert(country);
        return {};
    }

    if (QFileInfo::exists(path)) {
        QPixmap pixmap(path);
        if (!pixmap.isNull()) {
            m_flags.insert(country, pixmap);
            return pixmap;
        }
        qCDebug(lcUtil) << "FlagProvider: corrupt disk cache entry, refetching" << path;
    }

    if (m_pending.contains(country))
        return {};
    m_pending.insert(country);
    QNetworkRequest request(QUrl(urlForCountry(country), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    QNetworkReply* reply = NetworkPolicy().get(*m_network, request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, country, path] { onFinished(reply, country, path); });
    return {};
}

void FlagProvider::onFinished(QNetworkReply* reply, const QString& country, const QString& path)
{
    reply->deleteLater();
    m_pending.remove(country);
    struct EndAnnouncer
    {
        FlagProvider* provider;
        ~EndAnnouncer() { emit provider->fetchEnded(); }
    } announceEnd{this};
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcUtil) << "FlagProvider:" << country << "fetch failed:" << NetworkPolicy::errorText(reply);
        m_failed.insert(country);
        return;
    }
    const QByteArray body = reply->readAll();
    const QImage image = QImage::fromData(body);
    if (image.isNull()) {
        qCDebug(lcUtil) << "FlagProvider:" << country << "decoded empty image";
        m_failed.insert(country);
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(body);
    else
        qCDebug(lcUtil) << "FlagProvider: failed to save disk cache for" << country << "to" << path << ":"
                        << file.errorString();
    m_flags.insert(country, QPixmap::fromImage(image));
    emit flagLoaded(country);
}

} // namespace velomira::util
