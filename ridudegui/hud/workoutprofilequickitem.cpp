/*
 * Draws a workout as a row of coloured bars, time across and power upwards, in one scene graph
 * node. The setters store a value, signal it and call update; the scene graph later calls
 * updatePaintNode, which rebuilds the whole vertex list through createPoints. powerScale ties the
 * picture together: the bars, yForWatts and yForFtp divide by it, so lines placed with these
 * methods fit the bars. The interval queries take an index and answer 0 or false when it is out of
 * range or no player is set.
 */
#include "ridudegui/hud/workoutprofilequickitem.h"

#include "generalgui/profilepainter.h"
#include "ride/session/workoutplayer.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cmath>

namespace velomira::ridudegui {

using velomira::model::Interval;

namespace {
constexpr int RAMP_SLICES = 24;
constexpr double DONE_ALPHA = 0.4;
constexpr double DONE_BAND_ALPHA = 0.55;
constexpr double FREE_RIDE_TOP = 0.8;
constexpr double BOTTOM_SHADE = 0.7;

// The vertex colour material blends premultiplied colours, so each channel is scaled by alpha
// first: a red of 200 at alpha 0.4 is stored as 80 with an alpha byte of 102. Unscaled channels
// would make faded bars too bright.
QSGGeometry::ColoredPoint2D vertex(double x, double y, const QColor& color)
{
    const double alpha = color.alphaF();
    QSGGeometry::ColoredPoint2D point;
    point.set(float(x), float(y), uchar(std::lround(color.red() * alpha)), uchar(std::lround(color.green() * alpha)),
              uchar(std::lround(color.blue() * alpha)), uchar(std::lround(alpha * 255)));
    return point;
}

// qFuzzyCompare works relative to its smaller argument and fails when one is 0. Adding 1 to both
// sides makes 0 and a tiny rounding error count as equal.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}
} // namespace

WorkoutProfileQuickItem::WorkoutProfileQuickItem(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode and the item stays blank.
    setFlag(ItemHasContents);
}

void WorkoutProfileQuickItem::setWorkoutPlayer(velomira::ride::WorkoutPlayer* workoutPlayer)
{
    if (m_workoutPlayer)
        disconnect(m_workoutPlayer, nullptr, this, nullptr);
    m_workoutPlayer = workoutPlayer;
    if (m_workoutPlayer) {
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::ftpMultiplierChanged, this,
                &WorkoutProfileQuickItem::setFtpMultiplier);
    }
    emit workoutPlayerChanged();
    emit yForFtpChanged();
    raiseRevision();
    update();
}

void WorkoutProfileQuickItem::setFtpMultiplier(double multiplier)
{
    m_ftpMultiplier = multiplier;
    emit ftpMultiplierChanged();
    // yForFtp moves too, although it places the plain FTP: the multiplier can change the highest
    // power and with it the scale.
    emit yForFtpChanged();
    raiseRevision();
    update();
}

// The indexed queries have no signal of their own; a new revision tells their users to ask again
// after a change of player or multiplier.
void WorkoutProfileQuickItem::raiseRevision()
{
    ++m_revision;
    emit revisionChanged();
}

void WorkoutProfileQuickItem::setCurrentInterval(int currentInterval)
{
    if (currentInterval == m_currentInterval)
        return;
    // No new revision here: the current interval changes the opacity of finished bars, not the
    // answers of the interval queries.
    m_currentInterval = currentInterval;
    emit currentIntervalChanged();
    update();
}

void WorkoutProfileQuickItem::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    emit backgroundColorChanged();
    update();
}

void WorkoutProfileQuickItem::setEdgeWidth(double edgeWidth)
{
    if (fuzzyEqual(edgeWidth, m_edgeWidth))
        return;
    m_edgeWidth = edgeWidth;
    emit edgeWidthChanged();
    update();
}

void WorkoutProfileQuickItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    emit yForFtpChanged();
    update();
}

int WorkoutProfileQuickItem::effectiveFtp() const
{
    return m_workoutPlayer ? int(std::lround(m_workoutPlayer->ftp() * m_ftpMultiplier)) : 0;
}

// Gives the watts that fill the full height: the larger of plain FTP and the workout's highest
// power, plus a tenth as headroom. FTP 250 and a highest power of 400 give 440. The result is
// above zero, so callers can divide by it.
double WorkoutProfileQuickItem::powerScale() const
{
    if (!m_workoutPlayer)
        return 1.0;
    const double scale =
        1.1 * std::max(double(m_workoutPlayer->ftp()), m_workoutPlayer->workout().maxPower(effectiveFtp()));
    return scale > 0.0 ? scale : 1.0;
}

double WorkoutProfileQuickItem::yForFtp() const
{
    if (!m_workoutPlayer)
        return 0.0;
    // Item y grows downwards, hence the subtraction. With FTP 250, a scale of 440 and a height of
    // 220, the line lies at 220 - 125 = 95.
    return height() - m_workoutPlayer->ftp() / powerScale() * height();
}

int WorkoutProfileQuickItem::intervalCount() const
{
    return m_workoutPlayer ? int(m_workoutPlayer->workout().intervals().size()) : 0;
}

double WorkoutProfileQuickItem::intervalStartSeconds(int index) const
{
    // Also covers a missing player, since intervalCount is then 0; the pointer can be used below
    // without another test.
    if (index < 0 || index >= intervalCount())
        return 0.0;
    // The named local keeps the intervals reference valid through the loop, even if workout()
    // returns a temporary.
    const velomira::model::Workout workout = m_workoutPlayer->workout();
    const auto& intervals = workout.intervals();
    double start = 0.0;
    for (int i = 0; i < index; ++i)
        start += double(intervals[std::size_t(i)].duration().count());
    return start;
}

double WorkoutProfileQuickItem::intervalSeconds(int index) const
{
    if (index < 0 || index >= intervalCount())
        return 0.0;
    return double(m_workoutPlayer->workout().intervals()[std::size_t(index)].duration().count());
}

double WorkoutProfileQuickItem::intervalWatts(int index, bool atEnd) const
{
    if (index < 0 || index >= intervalCount())
        return 0.0;
    const Interval interval = m_workoutPlayer->workout().intervals()[std::size_t(index)];
    const std::chrono::microseconds at = atEnd ? std::chrono::microseconds(interval.duration())
                                               : std::chrono::microseconds(0);
    return interval.effortAtDuration(at, effectiveFtp()).value;
}

bool WorkoutProfileQuickItem::intervalIsFree(int index) const
{
    if (index < 0 || index >= intervalCount())
        return false;
    return m_workoutPlayer->workout().intervals()[std::size_t(index)].type() == Interval::FREE_RIDE;
}

double WorkoutProfileQuickItem::totalSeconds() const
{
    return m_workoutPlayer ? double(m_workoutPlayer->workout().duration().count()) : 0.0;
}

double WorkoutProfileQuickItem::yForWatts(double watts) const
{
    if (!m_workoutPlayer)
        return height();
    // The cap of 1.05 lets a power beyond the scale rise slightly over the top edge: at a height
    // of 200, y goes no higher than -10. Negative watts land on the bottom edge.
    const double share = std::clamp(watts / powerScale(), 0.0, 1.05);
    return height() - share * height();
}

QColor WorkoutProfileQuickItem::stateColor(QColor color, int index, bool lighten) const
{
    if (lighten) {
        // Moves each channel 40 percent of the way to white: 0.5 becomes 0.7.
        const auto towardsWhite = [](double c) { return c + (1.0 - c) * 0.4; };
        color = QColor::fromRgbF(float(towardsWhite(color.redF())), float(towardsWhite(color.greenF())),
                                 float(towardsWhite(color.blueF())), 1.0f);
    }
    // Only intervals before the current one fade. A negative current interval fades none, and the
    // current interval itself keeps its full colour.
    if (m_currentInterval >= 0 && index < m_currentInterval)
        color.setAlphaF(float(lighten ? DONE_BAND_ALPHA : DONE_ALPHA));
    return color;
}

// Adds one bar as two triangles that share the diagonal from the top left to the bottom right;
// top0 and top1 may differ, which gives a slope. With an edge width set, the bottom corners are
// darker and the colour runs smoothly up to the top.
void WorkoutProfileQuickItem::pushQuad(std::vector<QSGGeometry::ColoredPoint2D>& points, double x0, double x1,
                                       double top0, double top1, const QColor& color) const
{
    const double h = height();
    QColor bottom = color;
    if (m_edgeWidth > 0.0) {
        bottom = QColor::fromRgbF(float(color.redF() * BOTTOM_SHADE), float(color.greenF() * BOTTOM_SHADE),
                                  float(color.blueF() * BOTTOM_SHADE), color.alphaF());
    }
    points.push_back(vertex(x0, h, bottom));
    points.push_back(vertex(x0, top0, color));
    points.push_back(vertex(x1, h, bottom));
    points.push_back(vertex(x0, top0, color));
    points.push_back(vertex(x1, top1, color));
    points.push_back(vertex(x1, h, bottom));
}

std::vector<QSGGeometry::ColoredPoint2D> WorkoutProfileQuickItem::createPoints() const
{
    std::vector<QSGGeometry::ColoredPoint2D> points;
    if (!m_workoutPlayer)
        return points;
    const velomira::model::Workout workout = m_workoutPlayer->workout();
    const auto& intervals = workout.intervals();
    // Six points for the bar and six for its edge band. A sliced ramp needs up to 24 times as
    // many, and the vector then grows by itself.
    points.reserve(intervals.size() * 12);
    const double w = width();
    const double h = height();
    const double total = double(workout.duration().count());
    if (total <= 0.0)
        return points;
    const double scale = powerScale();
    const int ftp = effectiveFtp();
    const double plainFtp = m_workoutPlayer->ftp();
    double start = 0.0;
    for (int i = 0; i < int(intervals.size()); ++i) {
        const Interval& interval = intervals[std::size_t(i)];
        const double seconds = double(interval.duration().count());
        const double x0 = w * start / total;
        // Uses the same running sum as the next bar's x0, so neighbours share the exact edge
        // without gaps or overlap.
        const double x1 = w * (start + seconds) / total;
        start += seconds;
        if (interval.type() == Interval::FREE_RIDE) {
            QColor grey(Qt::gray);
            if (m_currentInterval >= 0 && i < m_currentInterval)
                grey.setAlphaF(float(DONE_ALPHA));
            // A free ride is drawn without asking for its effort: a flat grey bar over the lowest
            // fifth of the height, with no edge band.
            pushQuad(points, x0, x1, FREE_RIDE_TOP * h, FREE_RIDE_TOP * h, grey);
            continue;
        }
        const double p0 = interval.effortAtDuration(std::chrono::microseconds(0), ftp).value;
        const double p1 = interval.effortAtDuration(interval.duration(), ftp).value;
        // The zone colour is chosen once per slice, so a ramp needs many slices to show the zones
        // it crosses. A ramp whose ends are equal needs just one.
        const int slices = interval.type() == Interval::RAMP && !fuzzyEqual(p0, p1) ? RAMP_SLICES : 1;
        for (int k = 0; k < slices; ++k) {
            const double t0 = double(k) / slices;
            const double t1 = double(k + 1) / slices;
            const double pa = p0 + (p1 - p0) * t0;
            const double pb = p0 + (p1 - p0) * t1;
            const double xa = x0 + (x1 - x0) * t0;
            const double xb = x0 + (x1 - x0) * t1;
            const double ya = h - pa / scale * h;
            const double yb = h - pb / scale * h;
            // Watts come from the multiplied FTP, but the zone is judged against the plain one:
            // 220 W at a plain FTP of 200 counts as 1.1, so raising the multiplier can change a
            // bar's colour.
            const QColor zone = velomira::generalgui::colorForRelativePower(((pa + pb) / 2) / plainFtp);
            pushQuad(points, xa, xb, ya, yb, stateColor(zone, i, false));
            if (m_edgeWidth > 0.0) {
                const QColor band = stateColor(zone, i, true);
                const double e = m_edgeWidth;
                // The band follows the slope and hangs m_edgeWidth below the top edge, measured
                // vertically. It comes after the bar's points so that it is painted over the bar.
                points.push_back(vertex(xa, ya, band));
                points.push_back(vertex(xa, ya + e, band));
                points.push_back(vertex(xb, yb + e, band));
                points.push_back(vertex(xa, ya, band));
                points.push_back(vertex(xb, yb, band));
                points.push_back(vertex(xb, yb + e, band));
            }
        }
    }
    return points;
}

// Runs on the render thread with the threaded render loop, while the GUI thread is blocked, which
// is why it may read the item's members without a lock. The first call gets no node; later calls
// get back the one returned here.
QSGNode* WorkoutProfileQuickItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                         QSGGeometry::UnsignedShortType);
        geometry->setLineWidth(1);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        // With the two ownership flags the node deletes its geometry and material; without them
        // both would leak when the scene graph drops the node.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    const std::vector<QSGGeometry::ColoredPoint2D> points = createPoints();
    QSGGeometry* geometry = node->geometry();
    // The point count can change with each rebuild, so the storage is set anew. No indices are
    // used: each three points form a triangle, and zero points draw nothing.
    geometry->allocate(int(points.size()), 0);
    std::copy(points.begin(), points.end(), geometry->vertexDataAsColoredPoint2D());
    // The renderer does not notice writes to the vertex data by itself; without this mark it could
    // keep drawing the old bars.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace velomira::ridudegui
