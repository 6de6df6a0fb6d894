// The application window on each section's page and in its banners' states,
// the navigation rail and the splash scene.
#include "shellshots.h"
#include "tests/ridudegui/shell/shellstandins.h"

#include "screenshots/shotfiles.h"
#include "training/trainingshots.h"

#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/catalog/composedcatalogue.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QQuickWindow>

#include <cstdio>

namespace {

// Constant properties have no change signal, so a value set after the QML has read it would not
// show. The message is therefore filled in before the object is published.
class FakeSplash : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)

public:
    QString message;
    QString version = QStringLiteral("1.2.3.4");
};

// Gives back a setup function that holds copies of both arguments, as it runs long after this call
// has returned. With present false it publishes a null model, the splash without a host.
std::function<void(QQmlContext*, QObject*)> splash(const QString& message, bool present = true)
{
    return [=](QQmlContext* context, QObject* owner) {
        FakeSplash* model = nullptr;
        if (present) {
            model = new FakeSplash;
            // The owner passed in deletes the model, so the setup function has nothing to clean
            // up.
            model->setParent(owner);
            model->message = message;
        }
        setSceneProperty(context, QStringLiteral("splash"), model);
    };
}

// The Challenges section's back-end once the service answered with no
// challenge at all.
class NoChallenges : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList live MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList upcoming MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList past MEMBER none CONSTANT)
    Q_PROPERTY(bool loading MEMBER no CONSTANT)
    Q_PROPERTY(bool loaded MEMBER yes CONSTANT)
    Q_PROPERTY(bool failed MEMBER no CONSTANT)
    Q_PROPERTY(bool signedIn MEMBER yes CONSTANT)
    Q_PROPERTY(bool detailOpen MEMBER no CONSTANT)

public:
    // One member stands behind several properties: the three lists all read this empty one, and
    // the flags read either no or yes. Changing one of these members changes every property that
    // names it.
    QVariantList none;
    bool no = false;
    bool yes = true;
    // Does nothing, so a call from QML finds the method and the picture stays as set up.
    Q_INVOKABLE void refresh() {}
    Q_INVOKABLE void setActive(bool) {}
};

// The Home section's back-end before the feed shows a ride: nobody signed in
// (the page asks for a sign-in), or a rider whose feed came with nothing yet
// (the welcome card and its way to the rides).
class HomeStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn MEMBER signedIn CONSTANT)
    Q_PROPERTY(bool loaded MEMBER signedIn CONSTANT)
    Q_PROPERTY(bool loading MEMBER no CONSTANT)
    Q_PROPERTY(bool failed MEMBER no CONSTANT)
    Q_PROPERTY(bool articleOpen MEMBER no CONSTANT)
    Q_PROPERTY(QString riderName MEMBER riderName CONSTANT)
    Q_PROPERTY(int scheduledCount MEMBER zero CONSTANT)
    Q_PROPERTY(QVariantList recentRides MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList challenges MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList posts MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList scheduledRides MEMBER none CONSTANT)
    Q_PROPERTY(QVariantList topRatedNotDone MEMBER none CONSTANT)
    Q_PROPERTY(QVariantMap heroRide MEMBER nothing CONSTANT)
    Q_PROPERTY(QVariantMap level MEMBER nothing CONSTANT)
    Q_PROPERTY(QVariantMap explorer MEMBER nothing CONSTANT)

public:
    // The one argument picks the whole state. With true, signedIn and loaded are both true, the
    // name is filled in and the lists stay empty; with false, both are false and the name is
    // empty, while loading and failed are false either way.
    explicit HomeStandIn(bool signedInRider)
        : signedIn(signedInRider)
        , riderName(signedInRider ? QStringLiteral("Sam Rider") : QString())
    {
    }
    bool signedIn = false;
    bool no = false;
    int zero = 0;
    QString riderName;
    QVariantList none;
    QVariantMap nothing;
    Q_INVOKABLE void setActive(bool) {}
    Q_INVOKABLE void refresh() {}
    Q_INVOKABLE void requestSignIn() {}
    Q_INVOKABLE void openArticle(const QString&) {}
    // Reports success for any ride and opens nothing.
    Q_INVOKABLE bool openRide(int) { return true; }
};

std::function<void(QQmlContext*, QObject*)> homeFeed(bool signedIn)
{
    return [signedIn](QQmlContext* context, QObject* owner) {
        auto* home = new HomeStandIn(signedIn);
        home->setParent(owner);
        setSceneProperty(context, QStringLiteral("home"), home);
    };
}

// The Rides section's back-ends while the catalogue has not come in yet, as
// the window shows them at start-up: over a ride manager with no ride.
class CatalogueComing : public QObject
{
public:
    // The members build on one another in the order they are declared: the environment gives the
    // catalogue its cache path, and the catalogue gives the back-ends their services. Reordering
    // the declarations would hand out members not yet constructed. Destruction runs the other way,
    // back-ends first.
    explicit CatalogueComing(QObject* parent)
        : QObject(parent)
        , catalogue(environment.filePath(QStringLiteral("cache")))
        , backends(catalogue.services())
    {
    }

    // Each instance has its own environment, apart from the one drawShellStates keeps for the
    // whole run.
    velomira::test::TestEnvironment environment;
    catalogfixtures::ComposedCatalogue catalogue;
    velomira::ridudegui::CatalogBackends backends;
};

// The object made here is a QObject merely to be owned: its parent deletes it, and with it the
// catalogue behind the published models. The map's webModel and localModel are published again
// under the names webCatalog and localCatalog.
void catalogueComing(QQmlContext* context, QObject* owner)
{
    const QVariantMap page =
        catalogfixtures::putCatalogueInto(context->engine(), (new CatalogueComing(owner))->backends);
    setSceneProperty(context, QStringLiteral("webCatalog"), page.value(QStringLiteral("webModel")));
    setSceneProperty(context, QStringLiteral("localCatalog"), page.value(QStringLiteral("localModel")));
}

void noChallenges(QQmlContext* context, QObject* owner)
{
    auto* challenges = new NoChallenges;
    challenges->setParent(owner);
    setSceneProperty(context, QStringLiteral("challenges"), challenges);
}

// The window's status while a ride waits for the activity database, its
// Saving window closed.
void rideWaitingForStorage(QQmlContext* context, QObject* owner)
{
    // The Rides page is in sight in this state, so it gets its back-ends first and the status
    // comes on top.
    catalogueComing(context, owner);
    // A property map holds just the keys inserted here; QML reads any other name on it as
    // undefined.
    auto* status = new QQmlPropertyMap(owner);
    status->insert(QStringLiteral("retryUploadsVisible"), false);
    status->insert(QStringLiteral("rideStorageNotice"),
                   QStringLiteral("Your ride is not stored yet: another program holds the activity database. Velomira "
                                  "keeps the ride and stores it as soon as the database answers."));
    setSceneProperty(context, QStringLiteral("statusModel"), status);
}

// The window's status while a ride the database did not take is held, its
// Saving window closed: what is kept, and a Try Again.
void rideNotStored(QQmlContext* context, QObject* owner)
{
    catalogueComing(context, owner);
    auto* status = new QQmlPropertyMap(owner);
    status->insert(QStringLiteral("retryUploadsVisible"), false);
    // Uses another key than the state that waits for the database, so the two notices can be told
    // apart by name and not by their text.
    status->insert(
        QStringLiteral("unstoredRidesNotice"),
        QStringLiteral("Your ride Demo Valley Road of 29 Dec 2026 21:52 is not stored yet. The activity "
                       "database did not take it (database or disk is full). Only the ride up to 0:47 is "
                       "kept in /home/anna/Documents/Velomira: Velomira stores that part the next time it "
                       "starts, if the whole ride is not stored before. Velomira holds the whole ride in "
                       "memory until it is stored or Velomira ends: make room on the disk, then try again."));
    setSceneProperty(context, QStringLiteral("statusModel"), status);
}

// The same once the disk has room again: the text says the disk as it is now.
void rideNotStoredRoomAgain(QQmlContext* context, QObject* owner)
{
    catalogueComing(context, owner);
    auto* status = new QQmlPropertyMap(owner);
    status->insert(QStringLiteral("retryUploadsVisible"), false);
    // Same key as in rideNotStored; the two states differ in the text alone.
    status->insert(
        QStringLiteral("unstoredRidesNotice"),
        QStringLiteral("Your ride Demo Valley Road of 29 Dec 2026 21:52 is not stored yet. The activity "
                       "database did not take it (database or disk is full). The disk /home has room again. "
                       "A copy of the whole ride is kept in /home/anna/Documents/Velomira: Velomira stores and "
                       "uploads it the next time it starts, if it is not stored before. Velomira holds the whole "
                       "ride in memory until it is stored or Velomira ends: try again."));
    setSceneProperty(context, QStringLiteral("statusModel"), status);
}

// Draws a picture twice as wide as high, with a circle across the seam of its two colours, so that
// cropping and stretching show. A centred square crop keeps x from 50 to 150: half of each colour
// and the whole circle, which spans 70 to 130. As a data URL it needs no file.
QString pictureDataUrl()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The two rectangles cover every pixel, which they must, because a new QImage starts with
    // undefined contents.
    painter.fillRect(0, 0, 100, 100, QColor("#e06030"));
    painter.fillRect(100, 0, 100, 100, QColor("#3070e0"));
    painter.setBrush(QColor("#ffd040"));
    painter.drawEllipse(QPoint(100, 50), 30, 30);
    // Painting has to end before the image is saved, while the painter is still in scope.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A static inside a function is built on first use, so other source files can add states from
// their own static initialisers, whichever of them runs first.
QList<std::function<QList<ShellState>()>>& addedStates()
{
    static QList<std::function<QList<ShellState>()>> list;
    return list;
}

// Draws each wanted state in a fresh engine, once or once for each wanted theme, and returns the
// number of failures. A state that does not load is counted and the rest are still drawn.
int drawShellStates(QApplication& app, const QString& outDir)
{
    // The window's pages keep what they remember in settings of the catalogue's own.
    velomira::test::TestEnvironment environment;
    // After the properties come the themed flag, the signedIn flag and the setup. The first row
    // alone is drawn in every theme here; the others would add little but more pictures in the
    // default one.
    QList<ShellState> states{
        // Each page over back-ends as a rider's window has them: a page
        // without one is never shown.
        {"rides-catalogue-coming", {{"normalPage", 0}}, true, true, catalogueComing},
        {"home-empty-page", {{"normalPage", 3}}, false, true, homeFeed(true)},
        {"challenges-none-right-now", {{"normalPage", 4}}, false, true, noChallenges},
        {"settings-page", {{"normalPage", 6}}, false},
        {"offline-and-picking-a-road",
         {{"normalPage", 0}, {"offline", true}, {"trainingPick", true}},
         false,
         true,
         catalogueComing},
        {"signed-out", {{"normalPage", 3}}, false, false, homeFeed(false)},
        {"ride-waiting-for-the-database", {{"normalPage", 0}}, false, true, rideWaitingForStorage},
        {"ride-not-stored", {{"normalPage", 0}}, false, true, rideNotStored},
        {"ride-not-stored-room-again", {{"normalPage", 0}}, false, true, rideNotStoredRoomAgain},
    };
    // The added functions run now and not when they were registered, so they may use the
    // application and the environment made above.
    for (const auto& more : addedStates())
        states << more();
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const ShellState& state : states) {
        if (!drawnStateWanted(QStringLiteral("shell--") + state.state))
            continue;
        // With four themes, a themed state goes round up to four times and another state once, in
        // the default theme. The theme filter applies to themed states alone.
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            if (state.themed && !themeWanted(themeId))
                continue;
            // Applied before the engine exists, so the QML is loaded with this theme in place.
            velomira::config::applyTheme(app, themeId);
            // Declared before the engine, and so destroyed after it: the QML is gone by the time
            // the owner deletes the models it was reading. Moving it below the engine would turn
            // that round.
            QObject owner;
            FakeTraining training;
            QQmlApplicationEngine engine;
            velomira::ridudegui::prepareQmlEngine(engine);
            QVariantMap properties = velomira::test::putShellStandIns(&training, state.signedIn, &owner);
            properties.insert(state.properties);
            if (state.setup) {
                state.setup(engine.rootContext(), &owner);
                // The setup stores its models by way of the root context; they are collected here
                // to reach the window as initial properties too, which has to happen before load.
                properties.insert(sceneProperties(engine.rootContext()));
            }
            engine.setInitialProperties(properties);
            engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
            // The list is empty if the QML failed to load, and the cast gives null if the root is
            // no window. Both end in the same failure below.
            auto* window = engine.rootObjects().isEmpty() ? nullptr
                                                          : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            if (!window) {
                std::fprintf(stderr, "shell: %s did not load\n", qPrintable(state.state));
                ++failures;
                continue;
            }
            wait(400);
            // Optional, and run once the window has had time to settle; the wait for pictures
            // after it covers those it brings in.
            if (state.act)
                state.act(window);
            const QString name = shotName(QStringLiteral("shell--") + state.state, state.themed, themeId);
            waitForPictures(*window);
            // Saving and the check of the text layout each add their own failures, so one picture
            // can raise the count more than once.
            failures += saveShot(*window, outDir, name);
            failures += checkTextLayout(*window, outDir, name);
            window->close();
        }
    }
    return failures;
}

// States of the rail and the splash loaded by themselves, without the window that drawShellStates
// builds. The rail is given less and less height, 560 and then 300, to reach its compact and its
// scrolling form.
QList<State> shellStates()
{
    QList<State> list;
    list << State{"rail", "full", "Rail.qml", {}, true, false, {}};
    list << State{"rail", "compact", "Rail.qml", {{"railHeight", 560}}, true, false, {}};
    list << State{"rail", "short-window-scrolls", "Rail.qml", {{"railHeight", 300}}, true, false, {}};
    list << State{"rail", "signed-out-no-lights", "Rail.qml",
                  {{"signedIn", false}, {"lightCount", 0}, {"page", 0}}, true, false, {}};
    list << State{"rail", "account-shown", "Rail.qml", {{"accountShown", true}}, true, false, {}};
    list << State{"rail", "theme-menu-open", "Rail.qml", {{"openThemeMenu", true}}, true, false, {}};
    list << State{"rail", "with-picture", "Rail.qml", {{"picture", pictureDataUrl()}}, true, true, {}};
    list << State{"splash", "starting", "Splash.qml", {}, false, false, splash("Signing in")};
    list << State{"splash", "long-message-elided", "Splash.qml", {}, false, false,
                  splash("Importing the ride catalogue and downloading control files for every ride")};
    // The message is left empty because no model is made to carry it.
    list << State{"splash", "without-host", "Splash.qml", {}, false, false, splash({}, false)};
    return list;
}

// The initialiser does the work: it registers both the single scenes and the function for whole
// windows before main begins. Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool shellShotsRegistered = addShots({QStringLiteral("shell"), shellStates, drawShellStates});

} // namespace

// Returns true so that a caller can register from the initialiser of a static constant, as is done
// above. States added after drawShellStates has gone through the list are not drawn.
bool addShellStates(std::function<QList<ShellState>()> states)
{
    addedStates().append(std::move(states));
    return true;
}

#include "shellshots.moc"
