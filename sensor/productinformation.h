#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace velomira::ant {

// The maker and model of an ANT+ device, with the maker's name from the ANT+
// manufacturer list. A default-built value stands for an unknown device.
class ProductInformation {
public:
    ProductInformation() = default;
    ProductInformation(int vendorId, int modelId);

    int vendorId() const { return m_vendorId; }
    int modelId() const { return m_modelId; }
    QString vendorName() const { return m_vendorName; }
    bool isValid() const { return m_vendorId != 0; }
    QString toString() const;

    static const ProductInformation DEFAULT_PRODUCT_INFORMATION;

    // Manufacturer id to name, read once from ":/ant/vendors.json". Loaded on
    // first use rather than by a static initialiser: the resource of a static
    // library registers itself from another initialiser whose order against
    // ours is not fixed. Safe to read from any thread.
    static const QMap<int, QString>& VENDOR_MAP();

private:
    int m_vendorId = 0;
    int m_modelId = 0;
    QString m_vendorName;
};

namespace detail {
// An array of {"vendorNumber", "name"} objects; anything else gives an empty table.
QMap<int, QString> parseVendorTable(const QByteArray& json);
// Warns "Unable to open vendor file" and answers an empty table when the file cannot be read.
QMap<int, QString> readVendorFile(const QString& path);
} // namespace detail

} // namespace velomira::ant

Q_DECLARE_METATYPE(velomira::ant::ProductInformation)
