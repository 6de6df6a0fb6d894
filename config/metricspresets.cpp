#include "config/metricspresets.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>
#include <iterator>

namespace velomira::config {

namespace {

constexpr const char* kContext = "MetricsPresets";

// The free-ride cells a preset may hold, with the names its label lists them by.
struct CellName
{
    const char* id;
    const char* name;
};
constexpr CellName kCellNames[] = {
    {"time", QT_TRANSLATE_NOOP("MetricsPresets", "Time")},
    {"hr", QT_TRANSLATE_NOOP("MetricsPresets", "Heart Rate")},
    {"cadence", QT_TRANSLATE_NOOP("MetricsPresets", "Cadence")},
    {"power", QT_TRANSLATE_NOOP("MetricsPresets", "Power")},
    {"speed", QT_TRANSLATE_NOOP("MetricsPresets", "Speed")},
    {"distance", QT_TRANSLATE_NOOP("MetricsPresets", "Distance")},
    {"slope", QT_TRANSLATE_NOOP("MetricsPresets", "Slope")},
    {"balance", QT_TRANSLATE_NOOP("MetricsPresets", "L/R Balance")},
};

// A preset's label names its cells in its own order, unless a summary stands
// in for the list.
struct Preset
{
    QString id;
    const char* name;
    const char* summary;
    QStringList cells;
};

// "power" and "time" belong to every preset, so that no free-ride bar is
// empty while its sensors are silent; no preset holds more than the seven
// cells the dial bar is sized for.
const QList<Preset>& presets()
{
    static const QList<Preset> table{
        {QStringLiteral("full"),
         QT_TRANSLATE_NOOP("MetricsPresets", "Full"),
         QT_TRANSLATE_NOOP("MetricsPresets", "all metrics"),
         {"time", "hr", "cadence", "power", "speed", "distance", "slope"}},
        {QStringLiteral("essentials"),
         QT_TRANSLATE_NOOP("MetricsPresets", "Essentials"),
         nullptr,
         {"time", "hr", "power", "speed"}},
        {QStringLiteral("training"),
         QT_TRANSLATE_NOOP("MetricsPresets", "Training"),
         nullptr,
         {"time", "hr", "cadence", "power", "balance"}},
        {QStringLiteral("route"),
         QT_TRANSLATE_NOOP("MetricsPresets", "Route"),
         nullptr,
         {"time", "power", "speed", "distance", "slope"}},
    };
    return table;
}

const Preset& presetFor(const QString& id)
{
    const auto& table = presets();
    const auto found = std::find_if(table.begin(), table.end(), [&id](const Preset& p) { return p.id == id; });
    if (found != table.end() && !found->cells.isEmpty())
        return *found;
    return *std::find_if(table.begin(), table.end(),
                         [](const Preset& p) { return p.id == MetricsPresets::defaultId(); });
}

QString translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

} // namespace

QString MetricsPresets::defaultId()
{
    return QStringLiteral("full");
}

QStringList MetricsPresets::order()
{
    QStringList ids;
    for (const Preset& preset : presets())
        ids << preset.id;
    return ids;
}

QVariantList MetricsPresets::choices()
{
    QVariantList list;
    for (const Preset& preset : presets())
        list.append(QVariantMap{{QStringLiteral("id"), preset.id}, {QStringLiteral("displayName"), label(preset.id)}});
    return list;
}

QStringList MetricsPresets::setFor(const QString& id)
{
    return presetFor(id).cells;
}

bool MetricsPresets::has(const QString& id, const QString& cellId)
{
    return presetFor(id).cells.contains(cellId);
}

QString MetricsPresets::label(const QString& id)
{
    const Preset& preset = presetFor(id);
    QStringList names;
    for (const QString& cell : preset.cells)
        names << cellName(cell);
    //: A metrics preset's name, then what it shows, as in "Route — Time, Power, Speed".
    return QCoreApplication::translate(kContext, "%1 — %2")
        .arg(translated(preset.name), preset.summary ? translated(preset.summary) : names.join(QStringLiteral(", ")));
}

QString MetricsPresets::cellName(const QString& cellId)
{
    const auto found = std::find_if(std::begin(kCellNames), std::end(kCellNames),
                                    [&cellId](const CellName& cell) { return cellId == QLatin1String(cell.id); });
    return found == std::end(kCellNames) ? QString() : translated(found->name);
}

} // namespace velomira::config
