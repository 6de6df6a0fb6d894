/*
 * Feeds small competitor lists into the live competitors table model and checks row order, cell
 * texts, headers and roles. Each test builds its own model on the shared printer, fills it with
 * setCompetitors and reads it back through index and data, as a view would. The unit setting lives
 * outside the model.
 */
#include "ridudegui/ridestart/livecompetitorstablemodel.h"

#include "competitorfixtures.h"
#include "generalgui/quantityprinter.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using velomira::maingui::LiveCompetitorsTableModel;
using velomira::test::liveRider;
using velomira::test::setUnits;
using CompetitorsModel = LiveCompetitorsTableModel;

namespace {

QStringList texts(const CompetitorsModel& model, int role)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row, 0), role).toString();
    return shown;
}

} // namespace

class TestLiveCompetitorsTableModel : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::generalgui::QuantityPrinter m_printer;

private slots:
    void namesSortByCodeUnits()
    {
        CompetitorsModel model(&m_printer);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setCompetitors({liveRider(QStringLiteral("\u00C9mile"), 10), liveRider("adam", 20), liveRider("Zoe", 30)});
        // No sort was requested, so this is the default order. It compares code units: Z (005A)
        // comes before a (0061), and a before É (00C9). Ignoring case would put adam first.
        QCOMPARE(texts(model, CompetitorsModel::nameRole), QStringList({"Zoe", "adam", QStringLiteral("\u00C9mile")}));
        model.setCompetitors({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(resets.count(), 2);
    }

    void descendingDistanceOutlastsRefreshes()
    {
        CompetitorsModel model(&m_printer);
        // Sorting is requested while the model is still empty, so the model has to remember it and
        // apply it to rows that arrive later.
        model.sort(1, Qt::DescendingOrder);
        model.setCompetitors({liveRider("Ann", 100), liveRider("Bob", 900), liveRider("Cy", 900), liveRider("Dee", 50)});
        const QStringList names = texts(model, CompetitorsModel::nameRole);
        // Bob and Cy tie at 900 m. Their order is left open, hence the comparison as sets.
        QCOMPARE(QSet<QString>({names.at(0), names.at(1)}), QSet<QString>({"Bob", "Cy"}));
        QCOMPARE(names.mid(2), QStringList({"Ann", "Dee"}));
    }

    void distanceTexts_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        // Numbers are padded to five characters: 2500 m gives " 2.50", while "100.00" needs six
        // and is not cut.
        QTest::newRow("padded") << "Metric" << 2500.0 << " 2.50 km";
        QTest::newRow("field filled") << "Metric" << 15000.0 << "15.00 km";
        QTest::newRow("wider than the field") << "Metric" << 100000.0 << "100.00 km";
        QTest::newRow("imperial") << "Imperial" << 16093.44 << "10.00 mi";
    }

    void distanceTexts()
    {
        QFETCH(QString, units);
        QFETCH(double, metres);
        QFETCH(QString, text);
        setUnits(units);
        CompetitorsModel model(&m_printer);
        model.setCompetitors({liveRider("Ann", metres)});
        QCOMPARE(model.data(model.index(0, 1)).toString(), text);
        // Both named roles answer for the row, whatever the column asked.
        QCOMPARE(model.data(model.index(0, 0), CompetitorsModel::distanceRole).toString(), text);
        QCOMPARE(model.data(model.index(0, 1), CompetitorsModel::nameRole).toString(), "Ann");
        // 130 is Qt::AlignRight (2) plus Qt::AlignVCenter (128), expected for the name column too.
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 130);
        QVERIFY(!model.data(model.index(1, 0), CompetitorsModel::nameRole).isValid());
        QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
        setUnits("Metric");
    }

    void headersAndRoles()
    {
        CompetitorsModel model(&m_printer);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "Name");
        // Neither the vertical orientation nor a section beyond the two columns is refused; the
        // distance title answers.
        QCOMPARE(model.headerData(7, Qt::Vertical).toString(), "Current Distance");
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{257, "nameRole"}, {258, "distanceRole"}}));
    }
};

QTEST_MAIN(TestLiveCompetitorsTableModel)
#include "tst_livecompetitorstablemodel.moc"
