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
#include <QTimer>

#include <array>
#include <chrono>

namespace velomira::util {

namespace {

const char* const kDefaultStaticFileHost = "https://static.velomira.com";

// A download that the network or the host could not finish is tried again
// after these pauses before the country counts as failed for the run: one
// dropped connection must not hide a flag for the whole session.
constexpr std::array<std::chrono::milliseconds, 2> kFlagRetryPauses{std::chrono::milliseconds(1000),
                                                                    std::chrono::milliseconds(3000)};

// The host or the way to it failed, rather than said there is no such flag.
bool isPassingFailure(const QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError)
        return false;
    if (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)
        return true; // connection refused, closed, timed out, host not found, broken off
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 500 || status == 408 || status == 429;
}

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
    fetch(country, path, 0);
    return {};
}

void FlagProvider::fetch(const QString& country, const QString& path, int attempt)
{
    // The address is built at each attempt: the host may have been set since.
    QNetworkRequest request(QUrl(urlForCountry(country), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    QNetworkReply* reply = NetworkPolicy().get(*m_network, request);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, country, path, attempt] { onFinished(reply, country, path, attempt); });
}

void FlagProvider::onFinished(QNetworkReply* reply, const QString& country, const QString& path, int attempt)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError && isPassingFailure(reply) && attempt < int(kFlagRetryPauses.size())) {
        // Still being fetched: whoever waits for the flag goes on waiting.
        qCDebug(lcUtil) << "FlagProvider:" << country
                        << "fetch failed, trying again:" << NetworkPolicy::errorText(reply);
        QTimer::singleShot(kFlagRetryPauses[std::size_t(attempt)], this,
                           [this, country, path, attempt] { fetch(country, path, attempt + 1); });
        return;
    }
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
