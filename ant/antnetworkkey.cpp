/*
 * Reads the network key from the settings, falls back to the build's default, and turns the text
 * into bytes after checking its form.
 */
#include "ant/antnetworkkey.h"

#include "util/logging.h"

#include <QRegularExpression>
#include <QSettings>

#ifndef VELOMIRA_ANT_NETWORK_KEY
#define VELOMIRA_ANT_NETWORK_KEY ""
#endif

namespace velomira::ant {

namespace {
constexpr int KEY_SIZE = 8;
}

QString antNetworkKeySettingsKey()
{
    return QStringLiteral("Sensor_Configuration/antNetworkKey");
}

QByteArray antNetworkKeyFromText(const QString& hexText)
{
    const QString text = hexText.trimmed();
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    // Checked before decoding because QByteArray::fromHex() skips invalid characters and would
    // return a shorter key without complaint.
    if (!hexDigits.match(text).hasMatch()) {
        qCWarning(lcAnt) << "ANT: the setting" << antNetworkKeySettingsKey()
                         << "holds no key of eight bytes; ANT+ devices will not be heard";
        return QByteArray(KEY_SIZE, '\0');
    }
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray antNetworkKey()
{
    // Default-constructed settings depend on the application's organization and name being set
    // beforehand.
    const QSettings settings;
    return antNetworkKeyFromText(
        settings.value(antNetworkKeySettingsKey(), QStringLiteral(VELOMIRA_ANT_NETWORK_KEY)).toString());
}

} // namespace velomira::ant
