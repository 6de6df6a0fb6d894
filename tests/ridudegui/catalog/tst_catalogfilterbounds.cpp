/*
 * Loads the real catalogue page in a window and checks that the filter bar's sliders take their
 * ranges, handles and labels from the web back-end. Each row picks one of four orders, varying
 * whether the rides arrive before or after the page is shown and whether the page gets its
 * back-ends at creation or later. All four must end in the same state, so the expectations are
 * shared. Values settled by event processing are polled, and the rest are read directly.
 */
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/catalog/catalogbackends.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/catalog/composedcatalogue.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/flagprovider.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

using catalogfixtures::ComposedCatalogue;
using velomira::ridudegui::CatalogBackends;

namespace {

// Three rides between 12 m and 90 m of climbing and difficulties 200 to 900.
std::vector<velomira::model::RealLifeVideo> ridesOfThreeRanges()
{
    std::vector<velomira::model::RealLifeVideo> rides;
    int id = 0;
    // The middle ride lies inside the difficulty and climbing ranges, so the expected bounds come
    // from the first and last rides alone.
    for (const auto& [difficulty, gain, length] :
         {std::tuple{200, 12.0, 2000.0}, std::tuple{550, 40.0, 6000.0}, std::tuple{900, 90.0, 12000.0}}) {
        catalogfixtures::Ride r;
        r.id = ++id;
        r.name = QStringLiteral("Ride %1").arg(id);
        r.difficulty = difficulty;
        r.gain = gain;
        r.length = length;
        rides.push_back(catalogfixtures::make(r));
    }
    return rides;
}

QObject* filterBarChild(QQuickItem* page, const char* name)
{
    // Gives null if either the bar or the named child is missing, which lets the caller report the
    // slider's name.
    QObject* bar = page->findChild<QObject*>(QStringLiteral("filterBar"));
    return bar ? bar->findChild<QObject*>(QLatin1String(name)) : nullptr;
}

double handleValue(QObject* slider, const char* which)
{
    // A range slider exposes its two handles as objects named "first" and "second", each with its
    // own value. The slider must not be null.
    return slider->property(which).value<QObject*>()->property("value").toDouble();
}

} // namespace

// The Rides filter bar takes its ranges from the catalogue whether the
// catalogue answers before the page is shown or after it.
class TestCatalogFilterBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The rides' flags would come from the static file host: nothing here answers.
        velomira::util::FlagProvider::instance().setStaticFileHost(QStringLiteral("http://127.0.0.1:9"));
    }

    void barTakesTheCataloguesBounds_data()
    {
        QTest::addColumn<bool>("answersFirst");
        QTest::addColumn<bool>("handedLate");
        QTest::newRow("catalogue answers before the page is shown") << true << false;
        QTest::newRow("catalogue answers after the page is shown") << false << false;
        // The window hands the page its back-ends once the page is made.
        QTest::newRow("back-ends handed to the shown page") << true << true;
        QTest::newRow("back-ends handed, then the catalogue answers") << false << true;
    }

    void barTakesTheCataloguesBounds()
    {
        QFETCH(bool, answersFirst);
        QFETCH(bool, handedLate);
        velomira::test::TestEnvironment environment;
        // Declared before the back-ends and the view, so it outlives both; the back-ends in turn
        // outlive the page that uses them.
        ComposedCatalogue catalogue(environment.filePath(QStringLiteral("cache")));
        // In these rows the rides are there before the back-ends exist, so no later change signal
        // can be relied on to deliver the bounds.
        if (answersFirst)
            catalogue.handWebRides(ridesOfThreeRanges());
        CatalogBackends backends(catalogue.services());
        catalogue.estimates.waitForIdle();

        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        const QVariantMap models = catalogfixtures::putCatalogueInto(view.engine(), backends);
        // Initial properties count only if set before the source is loaded; in the late rows the
        // page is created without them.
        if (!handedLate)
            view.setInitialProperties(models);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("CatalogPage.qml"))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* page = view.rootObject();
        if (handedLate) {
            for (auto it = models.cbegin(); it != models.cend(); ++it)
                page->setProperty(it.key().toUtf8().constData(), it.value());
        }

        // The page is already on screen here, so its sliders have to leave the ranges of an empty
        // catalogue.
        if (!answersFirst) {
            catalogue.handWebRides(ridesOfThreeRanges());
            catalogue.estimates.waitForIdle();
        }
        auto* web = backends.webBackend();
        QTRY_COMPARE(web->ridesFound(), 3);
        QCOMPARE(web->elevationGainMin(), 12);
        QCOMPARE(web->elevationGainMax(), 90);
        QCOMPARE(web->difficultyMin(), 200);
        QCOMPARE(web->difficultyMax(), 900);
        // Ride times come from the estimates, so the test asks only for a real span and reads the
        // actual bounds below.
        QTRY_VERIFY(web->rideTimeMax() > web->rideTimeMin());

        struct Expected
        {
            const char* slider;
            const char* value;
            int low;
            int high;
            // Left empty where the exact label is not compared; the looser check at the end of the
            // loop applies then.
            QString text;
        };
        const Expected expected[] = {
            {"elevSlider", "elevValue", 12, 90,
             web->elevationValueLabel(12) + QStringLiteral(" \u2013 ") + web->elevationValueLabel(90)},
            {"diffSlider", "diffValue", 200, 900, {}},
            {"timeSlider", "timeValue", web->rideTimeMin(), web->rideTimeMax(),
             web->rideTimeValueLabel(web->rideTimeMin()) + QStringLiteral(" \u2013 ")
                 + web->rideTimeValueLabel(web->rideTimeMax())},
        };
        for (const Expected& e : expected) {
            QObject* slider = filterBarChild(page, e.slider);
            QVERIFY2(slider, e.slider);
            // Polled because the page may take up the new bounds a little later; once the lower
            // end is right, the others are expected to be right too.
            QTRY_COMPARE(slider->property("from").toDouble(), double(e.low));
            QCOMPARE(slider->property("to").toDouble(), double(e.high));
            // A correct range is not enough: the handles must sit at its ends, for climbing at 12
            // and 90, so that the untouched filter spans all rides.
            QCOMPARE(handleValue(slider, "first"), double(e.low));
            QCOMPARE(handleValue(slider, "second"), double(e.high));
            const QString text = filterBarChild(page, e.value)->property("text").toString();
            // The leading spaces keep a longer number such as 1200 from passing as 200.
            if (!e.text.isEmpty())
                QCOMPARE(text, e.text);
            else
                QVERIFY2(text.contains(QStringLiteral(" 200")) && text.endsWith(QStringLiteral(" 900")),
                         qPrintable(text));
        }
    }
};

QTEST_MAIN(TestCatalogFilterBounds)
#include "tst_catalogfilterbounds.moc"
