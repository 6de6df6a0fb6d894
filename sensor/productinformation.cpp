/*
 * Turns a maker's number into a name through a table parsed from a JSON resource. The table is
 * loaded on the first lookup and kept, and an object built from ids copies its name out at that
 * moment.
 */
#include "sensor/productinformation.h"

#include "util/logging.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::ant {

// Constant-initialised (all members have constexpr defaults), so handlers
// built by other static initialisers can rely on it.
const ProductInformation ProductInformation::DEFAULT_PRODUCT_INFORMATION;

// An id missing from the table leaves the name empty, yet isValid still holds for any id but 0.
ProductInformation::ProductInformation(int vendorId, int modelId)
    : m_vendorId(vendorId), m_modelId(modelId), m_vendorName(VENDOR_MAP().value(vendorId))
{
}

QString ProductInformation::toString() const
{
    return QStringLiteral("%1 (%2), product number %3")
        .arg(m_vendorName, QString::number(m_vendorId), QString::number(m_modelId));
}

const QMap<int, QString>& ProductInformation::VENDOR_MAP()
{
    // Initialised once, so a failed read leaves the table empty until the process ends.
    static const QMap<int, QString> map = detail::readVendorFile(QStringLiteral(":/ant/vendors.json"));
    return map;
}

namespace detail {

QMap<int, QString> parseVendorTable(const QByteArray& json)
{
    QMap<int, QString> table;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray()) {
        return table;
    }
    const QJsonArray entries = document.array();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject object = entry.toObject();
        // An entry without a number lands under 0, and of two entries with the same number the
        // later one wins.
        table.insert(object.value(QLatin1String("vendorNumber")).toInt(0),
                     object.value(QLatin1String("name")).toString());
    }
    return table;
}

QMap<int, QString> readVendorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAnt) << "Unable to open vendor file";
        return {};
    }
    return parseVendorTable(file.readAll());
}

} // namespace detail

} // namespace velomira::ant
