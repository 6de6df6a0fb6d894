/*
 * Backs the dialog in which a rider cuts a new course out of a ride. The constructor samples the
 * altitude profile once for drawing, while the range texts are rebuilt whenever the start or end
 * moves. Start pictures come from the thumbnailer, either at once or later through its signal.
 * accept() and reject() record the outcome and ask the dialog to close, after which
 * runCreateNewCourseDialogQml() hands the chosen range and name to its caller.
 */
#include "ridudegui/ridestart/createcoursedialog.h"

#include "generalgui/quantityprinter.h"
#include "ridudegui/controls/topleveldialog.h"
#include "video/thumbnailer.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cmath>
#include <limits>

using velomira::generalgui::QuantityPrinter;
using velomira::model::RealLifeVideo;
namespace quantities = velomira::model::quantities;

namespace velomira::ridudegui {

// The range starts out as the whole ride, its length cut to whole metres. The thumbnailer's signal
// is connected before the first request, so a picture that is ready quickly is not missed.
CreateNewCourseDialogBackend::CreateNewCourseDialogBackend(const RealLifeVideo& ride,
                                                           velomira::video::Thumbnailer& thumbnailer, QObject* parent)
    : CourseRangeChoice(parent)
    , m_rlv(ride)
    , m_thumbnailer(thumbnailer)
    , m_printer(new QuantityPrinter(this))
    , m_end(int(ride.totalDistance()))
{
    buildAltitudeSamples();
    buildRangeTexts();
    connect(&m_thumbnailer, &velomira::video::Thumbnailer::previewPixmapUpdated, this,
            &CreateNewCourseDialogBackend::onThumbnailerPreviewReady);
    setScreenshot(m_thumbnailer.thumbnailFor(m_rlv, 0.0));
}

void CreateNewCourseDialogBackend::buildAltitudeSamples()
{
    m_altitudeSamples.clear();
    const double total = m_rlv.totalDistance();
    // Leaves the list empty for a ride without length; the negated test also catches a total that
    // is not a number.
    if (!(total > 0))
        return;
    constexpr int kSteps = 256;
    std::vector<std::pair<double, double>> points;
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    // Both ends are included, which makes 257 points.
    for (int i = 0; i <= kSteps; ++i) {
        const double distance = i * total / kSteps;
        const double altitude = m_rlv.profile().altitudeForDistance(distance);
        lowest = std::min(lowest, altitude);
        highest = std::max(highest, altitude);
        points.emplace_back(distance, altitude);
    }
    // A flat profile has no span, so 1 stands in to avoid dividing by zero, and every point then
    // gets y = 1.
    const double span = lowest < highest ? highest - lowest : 1.0;
    // x and y are fractions of the drawing, with y counted downwards from the top: between 100 m
    // and 300 m, an altitude of 250 m gives 1 - 150 / 200 = 0.25.
    for (int i = 0; i <= kSteps; ++i)
        m_altitudeSamples << QVariantMap{{QStringLiteral("x"), double(i) / kSteps},
                                         {QStringLiteral("y"), 1.0 - (points[size_t(i)].second - lowest) / span},
                                         {QStringLiteral("dist"), points[size_t(i)].first},
                                         {QStringLiteral("alt"), points[size_t(i)].second}};
}

void CreateNewCourseDialogBackend::buildRangeTexts()
{
    // An end before the start shows as length 0, not as a negative distance. Start and end are not
    // put in order here or in the setters.
    const int length = std::max(0, m_end - m_start);
    m_distanceText = QStringLiteral("%1 %2").arg(
        m_printer->printDistance(length, QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(quantities::Distance, QuantityPrinter::LowPrecision, 0.0));
    const double gain = m_rlv.profile().elevationGain(double(m_start), double(m_end));
    m_elevationGainText = QStringLiteral("%1 %2").arg(
        m_printer->print(gain, quantities::Altitude, QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(quantities::Altitude, QuantityPrinter::LowPrecision, 0.0));
    emit rangeTextChanged();
}

void CreateNewCourseDialogBackend::setStartDistance(int metres)
{
    if (metres == m_start)
        return;
    // The start's own signal goes out before the texts are rebuilt, so texts should be read on
    // rangeTextChanged. The picture is left alone until refreshScreenshot() is called.
    m_start = metres;
    emit startDistanceChanged();
    buildRangeTexts();
}

void CreateNewCourseDialogBackend::setEndDistance(int metres)
{
    if (metres == m_end)
        return;
    m_end = metres;
    emit endDistanceChanged();
    buildRangeTexts();
}

void CreateNewCourseDialogBackend::setCourseName(const QString& name)
{
    if (name == m_courseName)
        return;
    m_courseName = name;
    emit courseNameChanged();
}

// The picture is handed on as a PNG data URL, so QML can use it as an image source without an
// image provider or a file. A null pixmap clears it.
void CreateNewCourseDialogBackend::setScreenshot(const QPixmap& pixmap)
{
    if (pixmap.isNull()) {
        m_screenshot.clear();
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixmap.toImage().save(&buffer, "PNG");
        m_screenshot = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }
    emit startScreenshotChanged();
}

void CreateNewCourseDialogBackend::refreshScreenshot()
{
    setScreenshot(m_thumbnailer.thumbnailFor(m_rlv, double(m_start)));
}

void CreateNewCourseDialogBackend::onThumbnailerPreviewReady(const RealLifeVideo& rlv, double distance,
                                                             const QPixmap& pixmap)
{
    // A picture made for a start the rider has since left is not shown.
    if (rlv != m_rlv || std::abs(distance - m_start) >= 1.0 || pixmap.isNull())
        return;
    setScreenshot(pixmap);
}

void CreateNewCourseDialogBackend::accept()
{
    // A course that cannot be saved keeps the dialog open, as nothing is emitted.
    if (!canSave())
        return;
    m_accepted = true;
    emit shouldClose();
}

void CreateNewCourseDialogBackend::reject()
{
    m_accepted = false;
    emit shouldClose();
}

// Returns true only when the dialog was accepted; otherwise the outputs are left untouched. Each
// output pointer may be null if the caller does not need that value.
bool runCreateNewCourseDialogQml(RealLifeVideo& ride, velomira::video::Thumbnailer& thumbnailer, QWidget* parent,
                                 int* start, int* end, QString* name)
{
    // The backend lives on this stack frame, so the dialog must not use it after this function
    // returns.
    CreateNewCourseDialogBackend backend(ride, thumbnailer);
    TopLevelDialog dialog;
    dialog.backend = &backend;
    dialog.propertyName = QStringLiteral("cnc");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/CreateNewCourseDialog.qml");
    dialog.title = QCoreApplication::translate("QObject", "Create new course");
    dialog.minimumSize = QSize(920, 460);
    dialog.openingSize = QSize(1040, 520);
    runTopLevelDialog(dialog, parent);
    if (!backend.isAccepted())
        return false;
    if (start)
        *start = backend.startDistanceMeters();
    if (end)
        *end = backend.endDistanceMeters();
    if (name)
        *name = backend.courseName();
    return true;
}

} // namespace velomira::ridudegui
