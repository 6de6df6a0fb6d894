// The dial bar between two frames of the ride: what a tick of the ride's
// figures marks for the next frame. The marked items are read from the
// window's list of items to synchronise (the scene graph's own record) right
// after the change, before any frame; frames are counted through
// frameSwapped, a second window asked for a frame after each change telling
// that a frame the change asked for would have come by then. The scene
// graph's record is Qt's private: a build without Qt's private parts counts
// the frames only.
#include "config/activitymetrics.h"
#include "config/measure.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/framecount.h"
#ifdef VELOMIRA_QT_PRIVATE
#include "tests/ridudegui/scenerecord.h"
#endif

#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGNode>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using velomira::config::ActivityMetrics;
using velomira::config::Measure;

namespace {

constexpr int kFigureRole = 1; // DialText.Figure

bool isDialText(const QQuickItem* item)
{
    return item->inherits("QQuickText") && item->metaObject()->indexOfProperty("paint") >= 0;
}

bool isFigure(const QQuickItem* item)
{
    return isDialText(item) && item->property("role").toInt() == kFigureRole;
}

bool within(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

void collect(QQuickItem* item, QList<QQuickItem*>& into)
{
    into << item;
    for (QQuickItem* child : item->childItems())
        collect(child, into);
}

// The ride screen's bar alone, docked at the foot of a window of the ride
// screen's size, every free-ride cell shown.
class BarWindow
{
public:
    BarWindow()
    {
        velomira::ridudegui::prepareQmlEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import velomira
Window {
    property alias metrics: metrics
    property alias bar: bar
    width: 1280; height: 400; visible: true; color: "#406080"
    ActivityMetrics { id: metrics }
    RideDialBar {
        id: bar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: parent.width
        fillWidth: true
        maxHeight: 110
        activityMetrics: metrics
    }
})",
                          QUrl());
        m_root.reset(component.create());
        window = qobject_cast<QQuickWindow*>(m_root.get());
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        metrics = qobject_cast<ActivityMetrics*>(window->property("metrics").value<QObject*>());
        bar = window->property("bar").value<QQuickItem*>();
        frames = std::make_unique<FrameCount>(*window);
        // Each reading is published at once: the measures' clock moves on two seconds a reading.
        for (Measure* measure : measures())
            measure->setClock([this] { return m_now += std::chrono::seconds(2); });
    }

    QList<Measure*> measures() const
    {
        return {metrics->speedMeasure(), metrics->powerMeasure(), metrics->cadenceMeasure(),
                metrics->heartRateMeasure()};
    }

    // The ride's figures, all sensors present.
    void feed(double speed, double power, double cadence, double heartRate, double distance)
    {
        metrics->speedMeasure()->setCurrentValue(speed);
        metrics->powerMeasure()->setCurrentValue(power);
        metrics->cadenceMeasure()->setCurrentValue(cadence);
        metrics->heartRateMeasure()->setCurrentValue(heartRate);
        metrics->setDistanceTravelled(distance);
        metrics->setDistanceOnTrack(distance);
        metrics->setElevation(312.0);
        metrics->setSlope(4.2);
    }

    bool shown() { return QTest::qWaitForWindowExposed(window) && frames->probeShown(); }

#ifdef VELOMIRA_QT_PRIVATE
    // The items marked for the next frame, as the window holds them now.
    QList<QQuickItem*> marked() const
    {
        return velomira::test::scenerecord::markedItems(window);
    }
#endif

    int framesAfter(const std::function<void()>& change)
    {
        return frames->framesAfter(change);
    }

    // Lets the window finish what it was drawing, down to nothing marked
    // where the build can tell.
    bool settle()
    {
#ifdef VELOMIRA_QT_PRIVATE
        return frames->settle([this] { return marked().isEmpty(); });
#else
        return frames->settle();
#endif
    }

    // An object of the bar's faces by name (a loaded face is no child of its loader).
    QObject* named(const QString& name) const
    {
        QList<QQuickItem*> all;
        collect(bar, all);
        for (QQuickItem* item : all) {
            if (QObject* found = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
                return found;
        }
        return nullptr;
    }

    QQuickItem* layer() const
    {
        return bar->findChild<QQuickItem*>(QStringLiteral("dialBarPanel"));
    }

    QList<QQuickItem*> dialTexts() const
    {
        QList<QQuickItem*> all;
        collect(bar, all);
        QList<QQuickItem*> texts;
        for (QQuickItem* item : all) {
            if (isDialText(item) && item->isVisible() && !item->property("text").toString().trimmed().isEmpty())
                texts << item;
        }
        return texts;
    }

    QQuickWindow* window = nullptr;
    ActivityMetrics* metrics = nullptr;
    QQuickItem* bar = nullptr;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<FrameCount> frames;
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
};

// The largest difference of a colour channel between two pictures, each
// pixel taken as the mean of the 3x3 pixels around it.
int worstBlurredDifference(const QImage& one, const QImage& other)
{
    const auto blurred = [](const QImage& image, int x, int y, int shift) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                sum += (image.pixel(x + dx, y + dy) >> shift) & 0xff;
        }
        return sum / 9;
    };
    int worst = 0;
    for (int y = 1; y + 1 < one.height(); ++y) {
        for (int x = 1; x + 1 < one.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(blurred(one, x, y, shift) - blurred(other, x, y, shift));
                worst = std::max(worst, d);
            }
        }
    }
    return worst;
}

#ifdef VELOMIRA_QT_PRIVATE
QString describe(const QList<QQuickItem*>& items)
{
    QStringList names;
    for (QQuickItem* item : items)
        names << QStringLiteral("%1 \"%2\" (%3)")
                     .arg(QString::fromLatin1(item->metaObject()->className()), item->property("text").toString(),
                          velomira::test::scenerecord::marks(item));
    return names.join(QStringLiteral(", "));
}
#endif

} // namespace

class TstDialBarFrames : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_bar = std::make_unique<BarWindow>();
        QVERIFY(m_bar->window);
        m_bar->metrics->setRideDurationString(QStringLiteral("0:12:34"));
        m_bar->feed(31.4, 215, 88, 142, 12345.0);
        QVERIFY(m_bar->shown());
        QVERIFY(m_bar->settle());
    }
    void cleanup() { m_bar.reset(); }

    // The labels, units, panel and separators are drawn from one cached
    // layer; the figures, which change with the readings, stand outside it.
    void labelsAndUnitsStandInTheCachedLayer()
    {
        QQuickItem* layer = m_bar->layer();
        QVERIFY(layer);
        QVERIFY(QQmlProperty::read(layer, QStringLiteral("layer.enabled")).toBool());
        const QList<QQuickItem*> texts = m_bar->dialTexts();
        int labels = 0;
        for (QQuickItem* text : texts) {
            const QString what = text->property("text").toString();
            if (isFigure(text)) {
                QVERIFY2(!within(text, layer), qPrintable(what));
            } else {
                QVERIFY2(within(text, layer), qPrintable(what));
                ++labels;
            }
        }
        // Seven cells of two labels and most of them of two units each.
        QVERIFY2(labels >= 14, qPrintable(QString::number(labels)));
    }

    // A tick whose figures are those on screen marks nothing, so it draws no frame.
    void anUnchangedTickMarksNothing_data()
    {
        QTest::addColumn<QString>("tick");
        QTest::newRow("readings published again") << "readings";
        QTest::newRow("distances and height set again") << "distances";
        QTest::newRow("ride time set again") << "ride time";
        QTest::newRow("the clock's timer within its second") << "clock";
    }
    void anUnchangedTickMarksNothing()
    {
        QFETCH(QString, tick);
        BarWindow& bar = *m_bar;
        const std::function<void()> change = [&bar, tick] {
            if (tick == QLatin1String("readings")) {
                bar.metrics->speedMeasure()->setCurrentValue(31.4);
                bar.metrics->powerMeasure()->setCurrentValue(215);
                bar.metrics->cadenceMeasure()->setCurrentValue(88);
                bar.metrics->heartRateMeasure()->setCurrentValue(142);
            } else if (tick == QLatin1String("distances")) {
                bar.metrics->setDistanceTravelled(12345.0);
                bar.metrics->setDistanceOnTrack(12345.0);
                bar.metrics->setElevation(312.0);
                bar.metrics->setSlope(4.2);
            } else if (tick == QLatin1String("ride time")) {
                bar.metrics->setRideDurationString(QStringLiteral("0:12:34"));
            } else {
                QObject* clock = bar.named(QStringLiteral("clock"));
                QVERIFY(clock);
                QVERIFY(QMetaObject::invokeMethod(clock, "triggered"));
            }
        };
        // The clock's second may turn during one tick: the fewest of three is read.
        int fewest = -1;
        QString marks;
        for (int round = 0; round < 3 && fewest != 0; ++round) {
            int frames = bar.framesAfter([&] {
                change();
#ifdef VELOMIRA_QT_PRIVATE
                const QList<QQuickItem*> marked = bar.marked();
                if (!marked.isEmpty())
                    marks = describe(marked);
#endif
            });
            QVERIFY(frames >= 0);
            fewest = fewest < 0 ? frames : std::min(fewest, frames);
            if (fewest == 0)
                marks.clear();
        }
        QVERIFY2(marks.isEmpty(), qPrintable(marks));
        QCOMPARE(fewest, 0);
    }

    // A hidden bar's clock stands, so it asks for no frames while nothing of
    // it can be seen (the ride screen hides the bar and leaves it running);
    // shown again, it reads the time at once rather than at its next tick.
    void aHiddenBarsClockStandsUntilShown()
    {
        BarWindow& bar = *m_bar;
        QObject* time = bar.named(QStringLiteral("time"));
        QVERIFY(time);
        const auto clockText = [time] {
            return time->property("secondaryParts").value<QObject*>()->property("source").toString();
        };
        const QString before = clockText();
        QVERIFY(!before.isEmpty());
        bar.bar->setVisible(false);
        QVERIFY(bar.settle());
        // Long enough for the clock's second to have turned twice.
        QElapsedTimer hidden;
        hidden.start();
        QTRY_VERIFY_WITH_TIMEOUT(hidden.elapsed() > 2100, 10000);
        QCOMPARE(clockText(), before);
#ifdef VELOMIRA_QT_PRIVATE
        QVERIFY2(bar.marked().isEmpty(), qPrintable(describe(bar.marked())));
#endif
        // Nothing of it asks for a frame meanwhile.
        QCOMPARE(bar.framesAfter([] {}), 0);
        bar.bar->setVisible(true);
        QVERIFY(clockText() != before);
    }

    // A reading that changes marks its own figure, and nothing in the
    // cached layer: the labels are not drawn again.
    void aChangedFigureMarksItsFigureOnly_data()
    {
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a ride second") << "ride time"
                                       << "0:12:35";
        QTest::newRow("a new cadence") << "cadence"
                                       << "89";
        QTest::newRow("a new heart rate") << "heart rate"
                                          << "143";
    }
    void aChangedFigureMarksItsFigureOnly()
    {
        QFETCH(QString, tick);
        QFETCH(QString, shown);
        BarWindow& bar = *m_bar;
        QList<QQuickItem*> marked;
        const int frames = bar.framesAfter([&] {
            if (tick == QLatin1String("ride time"))
                bar.metrics->setRideDurationString(QStringLiteral("0:12:35"));
            else if (tick == QLatin1String("cadence"))
                bar.metrics->cadenceMeasure()->setCurrentValue(89);
            else
                bar.metrics->heartRateMeasure()->setCurrentValue(143);
#ifdef VELOMIRA_QT_PRIVATE
            marked = bar.marked();
#endif
        });
        QVERIFY(frames >= 1);
#ifdef VELOMIRA_QT_PRIVATE
        QVERIFY2(!marked.isEmpty(), "nothing marked");
        bool shownMarked = false;
        for (QQuickItem* item : marked) {
            QVERIFY2(isFigure(item), qPrintable(describe(marked)));
            QVERIFY2(!within(item, bar.layer()), qPrintable(describe(marked)));
            shownMarked = shownMarked || item->property("text").toString().trimmed() == shown;
        }
        QVERIFY2(shownMarked, qPrintable(describe(marked)));
        // The figure and at most one beside it: a reading's average, or the
        // clock, whose second turns with the ride time's.
        QVERIFY2(marked.size() <= 2, qPrintable(describe(marked)));
#endif
    }

    // Every figure is drawn under a clip of the bar's own that holds it
    // whole: a clip is a batch root of the scene, so a changed figure
    // rebuilds the figures' batches only, not the whole window's scene
    // (the video's, the profile's, the map's).
    void figuresStandUnderABatchRootOfTheirOwn()
    {
        BarWindow& bar = *m_bar;
        int figures = 0;
        for (QQuickItem* text : bar.dialTexts()) {
            if (!isFigure(text))
                continue;
            ++figures;
            const QString what = text->property("text").toString();
            QQuickItem* clipping = nullptr;
            for (QQuickItem* at = text->parentItem(); at && at != bar.bar && !clipping; at = at->parentItem())
                clipping = at->clip() ? at : nullptr;
            QVERIFY2(clipping, qPrintable(what));
            const QRectF drawn = text->mapRectToItem(clipping, text->boundingRect());
            QVERIFY2(clipping->clipRect().contains(drawn), qPrintable(what));
#ifdef VELOMIRA_QT_PRIVATE
            // The figure's nodes hang below that clip's node.
            QSGNode* clipNode = velomira::test::scenerecord::clipNode(clipping);
            QVERIFY2(clipNode, qPrintable(what));
            bool below = false;
            for (QSGNode* node = velomira::test::scenerecord::itemNode(text); node && !below; node = node->parent())
                below = node == clipNode;
            QVERIFY2(below, qPrintable(what));
#endif
        }
        QVERIFY2(figures >= 14, qPrintable(QString::number(figures)));
    }

    // The cached layer draws what its items draw. Its texture is laid on
    // the window a fraction of a pixel off the items' own places, so the
    // two are compared as the eye sees them: each pixel with its neighbours.
    void theCachedLayerLooksAsItsItems()
    {
        BarWindow& bar = *m_bar;
        const QImage cached = bar.window->grabWindow();
        QVERIFY(QQmlProperty::write(bar.layer(), QStringLiteral("layer.enabled"), false));
        const QImage direct = bar.window->grabWindow();
        QCOMPARE(cached.size(), direct.size());
        const int worst = worstBlurredDifference(cached, direct);
        // The same drawing differs by about 65 at the labels' edges (letters
        // drawn into a layer are hinted apart); a label a pixel and a half
        // off its place by over 100.
        QVERIFY2(worst <= 85, qPrintable(QString::number(worst)));
    }

private:
    std::unique_ptr<BarWindow> m_bar;
};

QTEST_MAIN(TstDialBarFrames)
#include "tst_dialbarframes.moc"
