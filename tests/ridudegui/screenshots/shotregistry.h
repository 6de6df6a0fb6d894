#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QApplication;
class QObject;
class QQmlContext;
class QQuickWindow;

// Puts a state's back-ends (parented to owner) into the scene's context before it loads.
using StateSetup = std::function<void(QQmlContext*, QObject* owner)>;
// For a setup: hands the scene's root one of its back-ends as an initial
// property, as the screen's host does for a root with required properties.
void setSceneProperty(QQmlContext* context, const QString& name, const QVariant& value);
void setSceneProperty(QQmlContext* context, const QString& name, QObject* value);
// The properties setup handed that way (the catalogue gives them to the root).
QVariantMap sceneProperties(const QQmlContext* context);

// Reads the drawn scene as a rider would; one line per fault found, none when it reads well.
using StateCheck = std::function<QStringList(QQuickWindow&)>;

// One picture, or one per colour theme when themed: a scene of the catalogue
// ("qrc:/catalogue/<scene>") with its initial properties, saved as
// "<screen>--<state>[--<theme>].png". States are drawn with OpenGL as a
// rider's window draws them; a state about Qt Quick's software renderer (its
// fallbacks for layers and masks) says softwareRenderer and is drawn with that
// one instead. A state with a check is read after it is drawn: each fault is
// reported and the picture counts as failed.
struct State
{
    QString screen;
    QString state;
    QString scene;
    QVariantMap properties;
    bool themed = true;
    // Its shaders need a graphics API: never one for the software renderer.
    bool needsGl = false;
    StateSetup setup;
    // The texts are checked as laid out too (checkTextLayout in shotfiles.h);
    // their contrast is read in every state (checkTextContrast).
    bool layoutChecked = false;
    StateCheck check;
    // How long the scene runs before it is drawn, so that its fades have ended;
    // a scene that acts once shown is first waited for (waitForSceneReady).
    int settleMs = 400;
    // Drawn with the software renderer only (--software).
    bool softwareRenderer = false;
};

// A screen's pictures: states drawn as scenes, and a drawer of its own for
// pages that need more than a scene (it saves its pictures and returns how
// many it could not draw). --only picks a drawer by the group's name.
struct ShotGroup
{
    QString name;
    std::function<QList<State>()> states;
    std::function<int(QApplication&, const QString& outDir)> draw;
};

// Each screen's test folder adds its group from a static initialiser:
//   const bool registered = addShots({"home", homeStates, {}});
bool addShots(ShotGroup group);

// The groups by name, so the pictures come in the same order every run.
QList<ShotGroup> shotGroups();

// Whether the run draws the themed states in this theme: all of them, unless
// --theme named some (setOnlyTheme, ids separated by commas). Drawers of their
// own ask it too.
bool themeWanted(const QByteArray& themeId);
void setOnlyTheme(const QByteArray& themeId);

// Whether a drawer of its own draws the picture of that "screen--state" name:
// all of them, unless --states named a pattern (setDrawnStates).
bool drawnStateWanted(const QString& name);
void setDrawnStates(const QString& pattern);
