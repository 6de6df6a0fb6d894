#include "shotregistry.h"

#include <QQmlContext>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Filled by the static initialisers of the screens' files, whatever their order.
QList<ShotGroup>& groups()
{
    static QList<ShotGroup> list;
    return list;
}

QByteArray& onlyTheme()
{
    static QByteArray id;
    return id;
}

QRegularExpression& drawnStates()
{
    static QRegularExpression pattern;
    return pattern;
}

} // namespace

bool themeWanted(const QByteArray& themeId)
{
    return onlyTheme().isEmpty() || onlyTheme().split(',').contains(themeId);
}

void setOnlyTheme(const QByteArray& themeId)
{
    onlyTheme() = themeId;
}

bool drawnStateWanted(const QString& name)
{
    return drawnStates().pattern().isEmpty() || drawnStates().match(name).hasMatch();
}

void setDrawnStates(const QString& pattern)
{
    drawnStates() = QRegularExpression(pattern);
}

namespace {
// Kept on the setup's context until the scene is made: a setup sees nothing else of it.
constexpr char kSceneProperties[] = "velomiraSceneProperties";
} // namespace

void setSceneProperty(QQmlContext* context, const QString& name, const QVariant& value)
{
    QVariantMap properties = sceneProperties(context);
    properties.insert(name, value);
    context->setProperty(kSceneProperties, properties);
}

void setSceneProperty(QQmlContext* context, const QString& name, QObject* value)
{
    setSceneProperty(context, name, QVariant::fromValue(value));
}

QVariantMap sceneProperties(const QQmlContext* context)
{
    return context->property(kSceneProperties).toMap();
}

bool addShots(ShotGroup group)
{
    groups().append(std::move(group));
    return true;
}

QList<ShotGroup> shotGroups()
{
    QList<ShotGroup> list = groups();
    std::stable_sort(list.begin(), list.end(),
                     [](const ShotGroup& a, const ShotGroup& b) { return a.name < b.name; });
    return list;
}
