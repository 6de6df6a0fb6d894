#include "ridudegui/controls/mappins.h"

#include <QColor>
#include <QtTest>

using velomira::ridudegui::MapPinQmlProvider;

// The teardrop pins of the maps, by their pixels.
class TestMapPins : public QObject
{
    Q_OBJECT

private slots:
    void pinsFollowTheirColourAndSelection_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("normal") << "e53935" << QSize() << QSize(44, 68) << QColor(0x35, 0x38, 0x39, 176);
        QTest::newRow("selected") << "e53935/sel" << QSize() << QSize(44, 68) << QColor(255, 255, 255, 235);
        QTest::newRow("other second part") << "e53935/x" << QSize() << QSize(44, 68) << QColor(0x35, 0x38, 0x39, 176);
        QTest::newRow("requested size") << "e53935" << QSize(10, 20) << QSize(10, 20) << QColor();
    }
    void pinsFollowTheirColourAndSelection()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, size);
        QFETCH(QColor, outline);
        MapPinQmlProvider provider;
        QSize reported;
        const QImage pin = provider.requestImage(id, &reported, requested);
        QCOMPARE(reported, size);
        QCOMPARE(pin.size(), size);
        QCOMPARE(pin.pixelColor(0, 0).alpha(), 0);
        if (!outline.isValid())
            return;
        // Inside the head, off the centre dot: the fill colour.
        QCOMPARE(pin.pixelColor(22, 8).rgb(), QColor("#e53935").rgb());
        // On the outline at the head's left edge.
        const QColor edge = pin.pixelColor(3, 22);
        QCOMPARE(edge.red() > 200, outline.red() > 200);
        // The tip stands at the bottom centre.
        QVERIFY(pin.pixelColor(22, 64).alpha() > 0);
    }
};

QTEST_MAIN(TestMapPins)
#include "tst_mappins.moc"
