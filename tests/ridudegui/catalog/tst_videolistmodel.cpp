/*
 * Checks VideoListModel from the outside, as a view or proxy meets it: the data its roles return
 * and the signals its changes send. The tests fill it with setVideos(), change rides by id or by
 * value, and read back through index().data(), with signal spies counting the announcements. Live
 * rider counts are held by ride id apart from the rows, so they outlast clear().
 */
#include "ridudegui/catalog/videolistmodel.h"

#include "catalogfixtures.h"

#include <QSignalSpy>
#include <QtTest>

using velomira::ridudegui::VideoListModel;

using catalogfixtures::make;
using velomira::model::RealLifeVideo;

class TestVideoListModel : public QObject
{
    Q_OBJECT

private slots:
    void foldsNamesForTheSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accent") << "Col du Télégraphe" << "Col du Telegraphe";
        // The folding goes by single letters: ü becomes ue but Ü becomes a plain U, while the Ö of
        // the next row becomes Oe.
        QTest::newRow("colon and umlauts") << "Zürich: Üetliberg" << "Zuerich- Uetliberg";
        QTest::newRow("dollar and brackets") << "Ötztal $peed (AT)" << "Oetztal speed AT";
        QTest::newRow("untouched") << "Alpe d'Huez" << "Alpe d'Huez";
        // Folding covers a fixed set of characters and is no general removal of accents: É, Ñ, ú
        // and ß stay.
        QTest::newRow("not folded") << "Éze Ñandú Straße" << "Éze Ñandú Straße";
    }
    void foldsNamesForTheSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, folded);
        VideoListModel model;
        model.setVideos({make({.name = name})});
        QCOMPARE(model.index(0).data(VideoListModel::NormalizedNameRole).toString(), folded);
        QCOMPARE(model.index(0).data(Qt::DisplayRole).toString(), name);
    }

    void refillAnnouncesOneRemovalAndOneInsertion()
    {
        VideoListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Filling an empty model with nothing must not announce an insertion, as there is no row
        // range to name.
        model.setVideos({});
        QCOMPARE(inserted.count(), 0);
        model.setVideos({make({.id = 1}), make({.id = 2})});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        inserted.clear();
        model.clear();
        model.setVideos({make({.id = 3}), make({.id = 4}), make({.id = 5})});
        QCOMPARE(removed.count(), 1);
        // The signal's arguments are parent, first and last row. Two rows gone means last is 1;
        // three rows added means 0 to 2.
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(model.rowCount(), 3);
    }

    void completionIsAnnouncedOnceForTheFirstRowOfTheRide()
    {
        VideoListModel model;
        // Two rows share id 7, and just the first is marked. The second call finds it completed
        // already and id 99 finds no row, so one signal is left of three calls.
        model.setVideos({make({.id = 7, .name = QStringLiteral("A")}), make({.id = 7, .name = QStringLiteral("B")})});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.markRideCompleted(7);
        model.markRideCompleted(7);
        model.markRideCompleted(99);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{VideoListModel::RlvRole, Qt::DisplayRole}));
        QVERIFY(model.index(0).data(VideoListModel::RlvRole).value<RealLifeVideo>().alreadyCompleted());
        QVERIFY(!model.index(1).data(VideoListModel::RlvRole).value<RealLifeVideo>().alreadyCompleted());
    }

    void liveRidersAreKeptAcrossRefills()
    {
        VideoListModel model;
        model.setVideos({make({.id = 1})});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A count of 0 is announced as well, although the role would read 0 without it.
        model.updateNrOfSessionsPerRideMap(1, 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{VideoListModel::NrOfLiveRidersRole});
        QCOMPARE(model.index(0).data(VideoListModel::NrOfLiveRidersRole).toInt(), 0);

        // A ride not loaded yet keeps its count for the next fill.
        model.updateNrOfSessionsPerRideMap(2, 5);
        QCOMPARE(changed.count(), 1);
        model.clear();
        model.setVideos({make({.id = 2}), make({.id = 3})});
        QCOMPARE(model.index(0).data(VideoListModel::NrOfLiveRidersRole).toInt(), 5);
        QCOMPARE(model.index(1).data(VideoListModel::NrOfLiveRidersRole).toInt(), 0);
        // One past the last role is unknown to the model, and row 5 does not exist in a list of
        // two; both must give an invalid value.
        QVERIFY(!model.index(0).data(VideoListModel::NrOfLiveRidersRole + 1).isValid());
        QVERIFY(!model.index(5).data(VideoListModel::RlvRole).isValid());
    }

    void changedRideReplacesEveryEqualRow()
    {
        VideoListModel model;
        const RealLifeVideo ride = make({.id = 4, .name = QStringLiteral("Same")});
        model.setVideos({ride, make({.id = 4, .name = QStringLiteral("Same")}), make({.id = 5})});
        // Same id and name but another difficulty: the ride still counts as equal to rows 0 and 1
        // and replaces both. Row 2 has another id and keeps its 500.
        const RealLifeVideo changed = make({.id = 4, .name = QStringLiteral("Same"), .difficulty = 999});
        model.onVideoChanged(changed);
        QCOMPARE(model.index(0).data(VideoListModel::RlvRole).value<RealLifeVideo>().difficulty(), 999);
        QCOMPARE(model.index(1).data(VideoListModel::RlvRole).value<RealLifeVideo>().difficulty(), 999);
        QCOMPARE(model.index(2).data(VideoListModel::RlvRole).value<RealLifeVideo>().difficulty(), 500);
    }
};

QTEST_MAIN(TestVideoListModel)
#include "tst_videolistmodel.moc"
