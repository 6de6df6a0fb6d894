/*
 * Checks the painting of altitude profiles: the choice of marker steps, the colours for slope and
 * relative power, and what lands on the pixels. The calculation tests call the painter's functions
 * directly with table rows. The drawing tests paint into a small image prefilled with a sentinel
 * colour and then probe single pixels or count colours. Units and palette are process-wide state,
 * so units are reset before each test and the palette is restored by the test that changes it.
 */
#include "generalgui/profilepainter.h"

#include "tests/support/testenvironment.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSettings>
#include <QTest>

using velomira::generalgui::ProfilePainter;

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::Range;
using velomira::model::UnitConverter;

namespace {

// A pixel that still has this colour was not painted. Its brightest channel is 3, so it cannot
// pass for a slope colour either.
const QColor kSentinel(1, 2, 3);

QImage blankImage(int width, int height)
{
    // QImage leaves new pixels uninitialised, so the fill is needed before any of them can be
    // compared.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(kSentinel);
    return image;
}

// Builds a profile with one even gradient in percent: 1000 long from 100 to 150 gives 50 / 1000 *
// 100 = 5. The length must not be zero, as it is the divisor.
Profile climbProfile(double length, double fromAltitude, double toAltitude)
{
    const double slope = (toAltitude - fromAltitude) / length * 100.0;
    return Profile(ProfileType::SLOPE, {ProfileEntry(0, slope, fromAltitude), ProfileEntry(length, 0, toAltitude)});
}

// Counts exact matches only; a pixel blended at an antialiased edge does not count.
int countColor(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

bool isSlopeColoured(const QColor& c)
{
    // Fully saturated and bright, unlike the palette's base and text colours.
    return c.saturation() == 255 && c.value() == 255;
}

} // namespace

class TestProfilePainter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void distanceStep_data();
    void distanceStep();
    void altitudeStep_data();
    void altitudeStep();
    void slopeHue_data();
    void slopeHue();
    void relativePowerColour_data();
    void relativePowerColour();
    void degenerateProfilesPaintBackgroundOnly_data();
    void degenerateProfilesPaintBackgroundOnly();
    void flatProfileIsDrawnWithoutDividingByZero();
    void noBackgroundLeavesTargetPixels();
    void oneColourReplacesTheSlopeColours();
    void labelsStandOnTheirGround_data();
    void labelsStandOnTheirGround();
    void courseBandCoversItsShareOfTheWidth();
    void distanceLabelsCountFromTheOffset();

private:
    void setUnits(const QString& units);

    // Built together with the test object, so it exists before init() first touches QSettings and
    // lasts until the run ends.
    velomira::test::TestEnvironment m_env;
};

void TestProfilePainter::setUnits(const QString& units)
{
    QSettings settings;
    if (units.isEmpty())
        settings.remove("units");
    else
        settings.setValue("units", units);
    // The cache is dropped after the setting is written, so that the next lookup cannot return the
    // units of an earlier row.
    UnitConverter::invalidateSystemCache();
}

// Qt Test calls this before every test function and data row, so an Imperial row cannot affect the
// tests after it.
void TestProfilePainter::init() { setUnits({}); }

void TestProfilePainter::distanceStep_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("step");
    QTest::newRow("50 km over 1440 px") << QString() << 50000.0 << 1440 << 5000.0;
    // 8046.72 m is five miles of 1609.344 m, so imperial markers fall on whole miles.
    QTest::newRow("imperial 50 km over 1440 px") << QString("Imperial") << 50000.0 << 1440 << 8046.72;
    QTest::newRow("short ride") << QString() << 500.0 << 1440 << 100.0;
    // Steps of 50000 m put 100 markers only 14.4 px apart here; the largest step is used even when
    // it is crowded.
    QTest::newRow("beyond every candidate") << QString() << 5e6 << 1440 << 50000.0;
    QTest::newRow("zero width takes the largest") << QString() << 1000.0 << 0 << 50000.0;
}

void TestProfilePainter::distanceStep()
{
    QFETCH(QString, units);
    QFETCH(double, span);
    QFETCH(int, width);
    QFETCH(double, step);
    setUnits(units);
    QVERIFY(qFuzzyCompare(ProfilePainter().determineDistanceMarkers(span, width), step));
}

void TestProfilePainter::altitudeStep_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("step");
    QTest::newRow("300 m") << QString() << 300.0 << 100.0;
    // A flat profile still gets a positive step, although its span is 0.
    QTest::newRow("flat") << QString() << 0.0 << 1.0;
    // 50 / 10 is exactly five steps, so five is still accepted.
    QTest::newRow("exactly five steps") << QString() << 50.0 << 10.0;
    QTest::newRow("above every candidate") << QString() << 9000.0 << 1000.0;
    // 200 ft is 60.96 m, which divides 300 m into about 4.9 steps.
    QTest::newRow("imperial 300 m") << QString("Imperial") << 300.0 << 200 * 0.3048;
}

void TestProfilePainter::altitudeStep()
{
    QFETCH(QString, units);
    QFETCH(double, span);
    QFETCH(double, step);
    setUnits(units);
    QVERIFY(std::abs(ProfilePainter().determineAltitudeMarkers(span) - step) < 0.01);
}

void TestProfilePainter::slopeHue_data()
{
    QTest::addColumn<double>("slope");
    QTest::addColumn<int>("hue");
    QTest::newRow("steep descent") << -15.0 << 240;
    QTest::newRow("level") << 0.0 << 120;
    QTest::newRow("6 %") << 6.0 << 60;
    QTest::newRow("12 %") << 12.0 << 0;
    // Hue falls by 10 degrees per percent from 120 at level ground: 120 - 150 = -30, which wraps
    // round to 330.
    QTest::newRow("15 %") << 15.0 << 330;
    // The same rate would give 230 here, so the expected 280 shows that the fall does not go on
    // unchanged up to 25 %.
    QTest::newRow("25 %") << 25.0 << 280;
}

void TestProfilePainter::slopeHue()
{
    QFETCH(double, slope);
    QFETCH(int, hue);
    const QColor color = ProfilePainter::slopeColor(slope);
    QCOMPARE(color.hsvHue(), hue);
    QCOMPARE(color.hsvSaturation(), 255);
    QCOMPARE(color.value(), 255);
    QCOMPARE(color.alpha(), 255);
}

void TestProfilePainter::relativePowerColour_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QColor>("color");
    QTest::newRow("0.55") << 0.55 << QColor(50, 139, 255);
    // This row and the one before it stand on either side of a colour boundary, as do 1.21 and
    // 1.22.
    QTest::newRow("0.56") << 0.56 << QColor(89, 192, 87);
    QTest::newRow("0.9") << 0.9 << QColor(255, 204, 63);
    QTest::newRow("1.0") << 1.0 << QColor(255, 103, 56);
    QTest::newRow("1.21") << 1.21 << QColor(255, 49, 17);
    QTest::newRow("1.22") << 1.22 << QColor(128, 0, 128);
    // NaN gets the same colour as ratios above the top boundary.
    QTest::newRow("not a number") << std::nan("") << QColor(128, 0, 128);
}

void TestProfilePainter::relativePowerColour()
{
    QFETCH(double, ratio);
    QFETCH(QColor, color);
    QCOMPARE(velomira::generalgui::colorForRelativePower(ratio), color);
}

void TestProfilePainter::degenerateProfilesPaintBackgroundOnly_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("width");
    QTest::newRow("no entry") << Profile() << 200;
    QTest::newRow("one entry") << Profile(ProfileType::SLOPE, {ProfileEntry(0, 3, 100)}) << 200;
    // Both entries lie at distance 0 but differ in altitude, so there is height to scale and no
    // length to divide by.
    QTest::newRow("zero length") << Profile(ProfileType::SLOPE, {ProfileEntry(0, 3, 100), ProfileEntry(0, 3, 130)})
                                 << 200;
    QTest::newRow("zero width") << climbProfile(1000, 100, 150) << 0;
}

void TestProfilePainter::degenerateProfilesPaintBackgroundOnly()
{
    QFETCH(Profile, profile);
    QFETCH(int, width);
    QImage image = blankImage(200, 100);
    {
        QPainter painter(&image);
        ProfilePainter().paintProfileWithMarkersForWholeRlv(painter, profile, QRect(0, 0, width, 100));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(!isSlopeColoured(image.pixelColor(x, y)), qPrintable(QString("slope colour at %1,%2").arg(x).arg(y)));
    // The probe is in the bottom row, where a slope fill would show first. With zero width there
    // is no area to paint, so all 20000 pixels must keep the sentinel.
    if (width > 0)
        QCOMPARE(image.pixelColor(width / 2, 99), QGuiApplication::palette().color(QPalette::Base));
    else
        QCOMPARE(countColor(image, kSentinel), 200 * 100);
}

void TestProfilePainter::flatProfileIsDrawnWithoutDividingByZero()
{
    // Equal altitudes make the height range zero, the value that scaling by altitude would divide
    // by.
    const Profile flat(ProfileType::SLOPE, {ProfileEntry(0, 0, 50), ProfileEntry(2000, 0, 50)});
    QImage image = blankImage(400, 200);
    {
        QPainter painter(&image);
        ProfilePainter().paintProfileWithMarkersForWholeRlv(painter, flat, image.rect());
    }
    // A level ride fills the bottom of the profile in the colour of 0 %.
    const QColor level = ProfilePainter::slopeColor(0);
    // Compared through rgba() because QColor equality also compares the colour model, and a colour
    // built from hue may differ there from a pixel's RGB colour.
    QCOMPARE(image.pixelColor(150, 198).rgba(), level.rgba());
    QVERIFY(image.pixelColor(150, 20).rgba() != level.rgba());
}

void TestProfilePainter::noBackgroundLeavesTargetPixels()
{
    QImage image = blankImage(300, 100);
    {
        QPainter painter(&image);
        ProfilePainter painterHelper;
        painterHelper.fillBackground = false;
        painterHelper.paintProfileWithoutMarkersForWholeRlv(painter, climbProfile(1000, 100, 200), image.rect());
    }
    // Above the climb's low end nothing was painted.
    QCOMPARE(image.pixelColor(5, 5), kSentinel);
    // The right end is the high end of the climb, so its lower part must be filled even without a
    // background.
    QVERIFY(isSlopeColoured(image.pixelColor(295, 95)));
}

// Where labels lie over the chart, it is drawn in one colour chosen for them.
void TestProfilePainter::oneColourReplacesTheSlopeColours()
{
    const Profile flat(ProfileType::SLOPE, {ProfileEntry(0, 0, 50), ProfileEntry(2000, 0, 50)});
    QImage image = blankImage(400, 200);
    {
        QPainter painter(&image);
        ProfilePainter painterHelper;
        painterHelper.profileColor = QColor("#3b3f44");
        painterHelper.paintProfileWithMarkersForWholeRlv(painter, flat, image.rect());
    }
    QCOMPARE(image.pixelColor(150, 198), QColor("#3b3f44"));
}

// Given a ground for its labels, the chart keeps its slope colours and each
// label stands on a plate of that ground with its text drawn over it, also
// over a course's band, in a light and a dark palette.
void TestProfilePainter::labelsStandOnTheirGround_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<bool>("band");
    QTest::newRow("light") << QColor("#1b1d21") << QColor("#f4f5f7") << false;
    QTest::newRow("dark") << QColor("#e9ecef") << QColor("#1a1c20") << false;
    QTest::newRow("dark, over a course's band") << QColor("#e9ecef") << QColor("#1a1c20") << true;
}

void TestProfilePainter::labelsStandOnTheirGround()
{
    QFETCH(QColor, text);
    QFETCH(QColor, ground);
    QFETCH(bool, band);
    // The palette belongs to the whole application, so it is saved here and put back before the
    // first check that could return early.
    const QPalette before = QGuiApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Text, text);
    QGuiApplication::setPalette(palette);
    // A steep climb, in the yellows and reds on which neither text reads.
    const Profile climb = climbProfile(3000, 100, 460);
    // Paints the same scene each time with only the label ground changed, so any pixel that
    // differs between two results comes from the plates and their text.
    const auto paint = [&](const QColor& labelGround) {
        QImage image = blankImage(600, 150);
        QPainter painter(&image);
        ProfilePainter helper;
        helper.fillBackground = false;
        helper.labelGround = labelGround;
        if (band)
            helper.paintProfileWithHighLight(painter, climb, 1000, 2000, image.rect(), QBrush(QColor("#3a4560")));
        else
            helper.paintProfileWithMarkersForWholeRlv(painter, climb, image.rect());
        return image;
    };
    const QImage bare = paint(QColor());
    const QImage plated = paint(ground);
    QGuiApplication::setPalette(before);

    int slope = 0;
    int plate = 0;
    int ink = 0;
    for (int y = 0; y < plated.height(); ++y)
        for (int x = 0; x < plated.width(); ++x) {
            const QColor c = plated.pixelColor(x, y);
            slope += isSlopeColoured(c);
            if (c == bare.pixelColor(x, y))
                continue;
            // Where the plates changed the picture: the ground, and the text on it.
            plate += c == ground;
            // The tolerance of 40 admits antialiased text edges. Text and ground differ by more
            // than 200 in lightness in these rows, so a plain plate pixel never counts as ink.
            ink += std::abs(c.lightness() - text.lightness()) < 40;
        }
    // A fifth of 600 x 150 is 18000 pixels, so the plates may not hide most of the slope
    // colouring.
    QVERIFY2(slope > plated.width() * plated.height() / 5, qPrintable(QString::number(slope)));
    QVERIFY2(plate > 200, qPrintable(QString::number(plate)));
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    // The ground colour is absent without plates, so the plate count above cannot come from the
    // chart itself.
    QCOMPARE(countColor(bare, ground), 0);
}

void TestProfilePainter::courseBandCoversItsShareOfTheWidth()
{
    // Needs all three channels above 100. The sentinel fails, and so does a fully saturated slope
    // colour, which has one channel at 0; only the white band lifts them all.
    auto blended = [](const QColor& c) { return c.red() > 100 && c.green() > 100 && c.blue() > 100; };
    QImage image = blankImage(800, 100);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        ProfilePainter helper;
        helper.fillBackground = false;
        helper.paintProfileWithHighLight(painter, Profile(), 10000, 20000, image.rect(), QBrush(Qt::white));
        // The empty profile has no length, so no band either.
        QVERIFY(!blended(image.pixelColor(300, 90)));
        // 40000 m across 800 px is 50 m per pixel, so the band from 10000 to 20000 runs from x =
        // 200 to 400. The probes below sit 2 px to either side of each edge.
        helper.paintProfileWithHighLight(painter, climbProfile(40000, 0, 0), 10000, 20000, image.rect(),
                                         QBrush(Qt::white));
    }
    QVERIFY(!blended(image.pixelColor(198, 50)));
    QVERIFY(blended(image.pixelColor(202, 50)));
    QVERIFY(blended(image.pixelColor(398, 50)));
    QVERIFY(!blended(image.pixelColor(402, 50)));
    // Row 1 shows that the band reaches up to the top and not just over the filled ground.
    QVERIFY(blended(image.pixelColor(300, 1)));
}

void TestProfilePainter::distanceLabelsCountFromTheOffset()
{
    // Markers at 1 km steps counted from the 500 m offset: 1.5 km and 2.5 km
    // lie within 1 km to 3 km and are drawn as full-height lines.
    QImage image = blankImage(1440, 60);
    {
        QPainter painter(&image);
        ProfilePainter helper;
        helper.fillBackground = false;
        // 2000 m across 1440 px is 0.72 px per metre, so 1500 m falls on x = 360 and 2500 m on x =
        // 1080.
        helper.drawDistanceMarkers(painter, image.rect(), 1000, 3000, 500);
    }
    const QColor text = QGuiApplication::palette().color(QPalette::Text);
    // Each pixel from row 20 down must match the text colour exactly, so a broken or blended line
    // fails.
    auto isLine = [&](int x) {
        for (int y = 20; y < 60; ++y)
            if (image.pixelColor(x, y) != text)
                return false;
        return true;
    };
    QVERIFY(isLine(360));
    QVERIFY(isLine(1080));
    QVERIFY(!isLine(0));
    // Markers counted from zero instead of the offset would stand at 1 km and 2 km, which are x =
    // 0 and 720.
    QVERIFY(!isLine(720));
}

// Creates a GUI application, which the palette and text drawing depend on.
QTEST_MAIN(TestProfilePainter)
#include "tst_profilepainter.moc"
