/*
 * Checks how a vendor and product number turn into a name, a validity flag and a text, and how the
 * vendor table behind the names is read from JSON. The parser and file reader are also called
 * directly, so damaged or absent input can be tried without touching the table in use.
 */
#include "sensor/productinformation.h"

#include <QTest>

using velomira::ant::ProductInformation;

class TestProductInformation : public QObject {
    Q_OBJECT

private slots:
    void vendorNameFromTable_data();
    void vendorNameFromTable();
    void tableHoldsEveryManufacturer();
    void defaultIsUnknown();
    void toStringSpellsIds_data();
    void toStringSpellsIds();
    void parseVendorTable_data();
    void parseVendorTable();
    void missingFileWarnsAndLeavesNamesEmpty();
    void travelsAsMetaType();
};

void TestProductInformation::vendorNameFromTable_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first") << 1 << "Garmin" << true;
    QTest::newRow("tacx") << 89 << "Tacx" << true;
    QTest::newRow("name with blank") << 69 << "Stages Cycling" << true;
    QTest::newRow("above 255") << 260 << "Zwift" << true;
    QTest::newRow("last") << 5759 << "actigraphcorp" << true;
    // An id without a name still counts as valid, as do 300 and -1 below. Of these rows only
    // vendor 0 is invalid.
    QTest::newRow("gap in the list") << 41 << "" << true;
    QTest::newRow("not listed") << 300 << "" << true;
    QTest::newRow("unknown vendor") << 0 << "" << false;
    QTest::newRow("negative") << -1 << "" << true;
}

void TestProductInformation::vendorNameFromTable()
{
    QFETCH(int, vendorId);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    const ProductInformation info(vendorId, 7);
    QCOMPARE(info.vendorId(), vendorId);
    QCOMPARE(info.modelId(), 7);
    QCOMPARE(info.vendorName(), name);
    QCOMPARE(info.isValid(), valid);
}

void TestProductInformation::tableHoldsEveryManufacturer()
{
    // Adding or removing a manufacturer in the table means changing this number too.
    QCOMPARE(ProductInformation::VENDOR_MAP().size(), 130);
}

void TestProductInformation::defaultIsUnknown()
{
    const ProductInformation& info = ProductInformation::DEFAULT_PRODUCT_INFORMATION;
    QCOMPARE(info.vendorId(), 0);
    QCOMPARE(info.modelId(), 0);
    QVERIFY(info.vendorName().isEmpty());
    QVERIFY(!info.isValid());
    QVERIFY(!ProductInformation().isValid());
}

void TestProductInformation::toStringSpellsIds_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << 89 << 57 << "Tacx (89), product number 57";
    // The name is empty but the blank before the bracket stays, so the text begins with it.
    QTest::newRow("unknown vendor starts with a blank") << 300 << 4 << " (300), product number 4";
    QTest::newRow("default") << 0 << 0 << " (0), product number 0";
}

void TestProductInformation::toStringSpellsIds()
{
    QFETCH(int, vendorId);
    QFETCH(int, modelId);
    QFETCH(QString, text);
    QCOMPARE(ProductInformation(vendorId, modelId).toString(), text);
}

void TestProductInformation::parseVendorTable_data()
{
    using Table = QMap<int, QString>;
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Table>("expected");
    QTest::newRow("entries with comments")
        << QByteArray(R"([{"vendorNumber": 1, "name": "A", "comment": "x"}, {"vendorNumber": 2, "name": "B"}])")
        << Table{{1, "A"}, {2, "B"}};
    // Entries are taken in order, and a repeated number overwrites the name stored before.
    QTest::newRow("later duplicate replaces")
        << QByteArray(R"([{"vendorNumber": 1, "name": "A"}, {"vendorNumber": 1, "name": "C"}])")
        << Table{{1, "C"}};
    QTest::newRow("non-objects skipped")
        << QByteArray(R"([3, "x", null, [1], {"vendorNumber": 4, "name": "D"}])") << Table{{4, "D"}};
    // Both entries land on key 0: the first has no number, and the second holds "5" as a string,
    // which is not converted. S comes later and replaces N.
    QTest::newRow("missing or odd number reads 0")
        << QByteArray(R"([{"name": "N"}, {"vendorNumber": "5", "name": "S"}])") << Table{{0, "S"}};
    // The top level must be an array; a lone object gives an empty table even when its fields are
    // right.
    QTest::newRow("object at top level") << QByteArray(R"({"vendorNumber": 1, "name": "A"})") << Table{};
    QTest::newRow("not json") << QByteArray("garbage") << Table{};
    QTest::newRow("empty") << QByteArray() << Table{};
}

void TestProductInformation::parseVendorTable()
{
    using Table = QMap<int, QString>;
    QFETCH(QByteArray, json);
    QFETCH(Table, expected);
    QCOMPARE(velomira::ant::detail::parseVendorTable(json), expected);
}

void TestProductInformation::missingFileWarnsAndLeavesNamesEmpty()
{
    // Has to be set up before the call. The test also fails if this exact warning does not appear,
    // so the text is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, "Unable to open vendor file");
    QVERIFY(velomira::ant::detail::readVendorFile(QStringLiteral(":/ant/no-such-file.json")).isEmpty());
}

void TestProductInformation::travelsAsMetaType()
{
    // The round trip through QVariant shows that the type can be stored and copied by the
    // meta-type system, with both numbers kept.
    const QVariant value = QVariant::fromValue(ProductInformation(89, 57));
    QCOMPARE(value.value<ProductInformation>().toString(), QStringLiteral("Tacx (89), product number 57"));
}

// Needs no display, since only a core application is created.
QTEST_GUILESS_MAIN(TestProductInformation)
#include "tst_productinformation.moc"
