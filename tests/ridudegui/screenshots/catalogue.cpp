// Draws every screen's states (each screen's test folder adds its own, see
// shotregistry.h) in the colour themes, one PNG per state, for people to look
// at. Usage:
//   velomira_screenshots OUTDIR [--software] [--only REGEX] [--states REGEX] [--theme ID[,ID...]] | --index OUTDIR
// The pages and dialogs are drawn as a rider's window draws them, with OpenGL
// (under Xvfb, Mesa's software OpenGL); --software draws instead the states
// that are about Qt Quick's software renderer, with that renderer.
// --only draws just the states whose "screen--state" name matches, to look at one screen quickly;
// a screen that draws its pages itself is drawn when the pattern matches its folder's name,
// and then only its pictures whose "screen--state" name matches --states, when given.
// --theme draws the states that follow the colour theme in the themes named only.
// It exits with 1 when a picture could not be drawn, failed its state's check,
// repeats another picture of its screen though its name says another state,
// or the renderer is not the one asked for. --index reads every picture of
// the folder for such repeats as it writes the index.html.
#include "shotfiles.h"
#include "shotregistry.h"

#include "config/themes.h"
#include "i18n/translations.h"
#include "ridudegui/controls/qmlmodule.h"
#include "util/desktop/displayhelpers.h"
#include "util/desktop/flagprovider.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTextStream>

#include <cstdio>

namespace {

int writeIndex(const QString& outDir)
{
    QDir dir(outDir);
    const QStringList files = dir.entryList({"*.png"}, QDir::Files, QDir::Name);
    QFile file(dir.filePath("index.html"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&file);
    out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Velomira screenshots</title>"
           "<style>body{font-family:sans-serif;background:#888}figure{display:inline-block;margin:8px;"
           "vertical-align:top}figcaption{font-size:12px}img{max-width:760px;border:1px solid #444}</style>"
           "</head><body><h1>Velomira screenshots</h1>\n";
    QString group;
    for (const QString& name : files) {
        const QString screen = name.section("--", 0, 0);
        if (screen != group) {
            group = screen;
            out << "<h2>" << group.toHtmlEscaped() << "</h2>\n";
        }
        out << "<figure><img src=\"" << name.toHtmlEscaped() << "\" alt=\"\"><figcaption>"
            << name.chopped(4).toHtmlEscaped() << "</figcaption></figure>\n";
    }
    out << "</body></html>\n";
    return 0;
}

// Whether the windows draw with the renderer of the pass: a page drawn by
// another one than the rider's would hide what layers, masks and shaders do.
bool rendererIsRight(bool softwarePass)
{
    QQuickWindow probe;
    probe.resize(16, 16);
    probe.show();
    for (int waited = 0; waited < 5000 && !probe.isSceneGraphInitialized(); waited += 20)
        wait(20);
    const auto api = probe.rendererInterface()->graphicsApi();
    const auto wanted = softwarePass ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL;
    if (probe.isSceneGraphInitialized() && api == wanted)
        return true;
    std::fprintf(stderr, "screenshots: the windows do not draw with %s (graphics API %d)%s\n",
                 softwarePass ? "the software renderer" : "OpenGL", int(api),
                 softwarePass ? "" : "; run it under xvfb-run with QT_QPA_PLATFORM=xcb");
    return false;
}

// The share of pixels in which two pictures of one size differ.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            differing += l[x] != r[x] ? 1 : 0;
    }
    return double(differing) / (double(left.width()) * left.height());
}

// A state drawn in every theme whose pictures are the same in all of them
// but for a clock or a blink: it follows no theme, and its copies only hide
// the states that do. One line when it is so.
QString sameInEveryTheme(const QString& outDir, const QStringList& names)
{
    if (names.size() < 2)
        return {};
    const QImage first(QDir(outDir).filePath(names.front() + QStringLiteral(".png")));
    for (qsizetype i = 1; i < names.size(); ++i)
        if (differingShare(first, QImage(QDir(outDir).filePath(names[i] + QStringLiteral(".png")))) > 0.005)
            return {};
    return QStringLiteral("the same picture in every colour theme: draw it once, unthemed");
}

// The pictures of OUTDIR written since `since`, by name.
QStringList picturesSince(const QString& outDir, const QDateTime& since)
{
    QStringList names;
    const QFileInfoList files = QDir(outDir).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.lastModified() >= since)
            names << file.completeBaseName();
    return names;
}

// Each picture that repeats another though its name says another state; how many.
int reportRepeatedPictures(const QString& outDir, const QStringList& names)
{
    int faults = 0;
    for (const auto& [name, other] : repeatedPictures(outDir, names))
        faults += reportShotProblems(
            {QStringLiteral("the same picture as %1: it shows nothing of its own state").arg(other)}, outDir, name);
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const bool softwarePass = [&] {
        for (int i = 1; i < argc; ++i)
            if (QByteArray(argv[i]) == "--software")
                return true;
        return false;
    }();
    QQuickWindow::setGraphicsApi(softwarePass ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With the index, every picture of the folder is read for repeats: the
    // whole program's pages and the demo's journey too.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--index")) {
        const int repeats =
            reportRepeatedPictures(args.at(2), picturesSince(args.at(2), QDateTime::fromMSecsSinceEpoch(0)));
        return writeIndex(args.at(2)) == 0 && repeats == 0 ? 0 : 1;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velomira_screenshots OUTDIR [--software] [--only REGEX] [--states REGEX] "
                             "[--theme ID[,ID...]] | --index OUTDIR\n");
        return 2;
    }
    const QString outDir = args.at(1);
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QRegularExpression only(onlyAt > 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString());
    const auto wanted = [&only](const QString& name) { return only.pattern().isEmpty() || only.match(name).hasMatch(); };
    const qsizetype themeAt = args.indexOf(QStringLiteral("--theme"));
    const QByteArray onlyTheme = themeAt > 0 && themeAt + 1 < args.size() ? args.at(themeAt + 1).toUtf8() : QByteArray();
    setOnlyTheme(onlyTheme);
    const qsizetype statesAt = args.indexOf(QStringLiteral("--states"));
    setDrawnStates(statesAt > 0 && statesAt + 1 < args.size() ? args.at(statesAt + 1) : QString());
    QDir().mkpath(outDir);
    // The pictures show no downloaded flag; a closed port on this machine
    // keeps the catalogue from asking the real host for one.
    velomira::util::FlagProvider::instance().setStaticFileHost(QStringLiteral("http://127.0.0.1:9"));
    velomira::util::registerFonts();
    // The pictures read as the program's screens do, in English with its plural forms.
    velomira::i18n::installTranslations(app, QStringLiteral("en"));
    QFont font(QStringLiteral("Inter"));
    font.setPointSize(10);
    QApplication::setFont(font);

    if (!rendererIsRight(softwarePass))
        return 1;
    // The pictures this run writes, for the check that each shows its own state.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    const QList<ShotGroup> groups = shotGroups();
    QList<State> states;
    for (const ShotGroup& group : groups)
        if (group.states)
            states << group.states();
    for (const State& state : states) {
        if (state.softwareRenderer != softwarePass || !wanted(state.screen + "--" + state.state))
            continue;
        const int themeCount = state.themed ? int(themes.size()) : 1;
        QStringList themedNames;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            if (state.themed && !themeWanted(themeId))
                continue;
            velomira::config::applyTheme(app, themeId);
            QObject owner;
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            view.setResizeMode(QQuickView::SizeViewToRootObject);
            QVariantMap properties = state.properties;
            if (state.setup) {
                state.setup(view.rootContext(), &owner);
                properties.insert(sceneProperties(view.rootContext()));
            }
            view.setInitialProperties(properties);
            view.setSource(QUrl(QStringLiteral("qrc:/catalogue/") + state.scene));
            if (view.status() != QQuickView::Ready || !view.rootObject()) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            view.show();
            const QString name = shotName(state.screen + "--" + state.state, state.themed, themeId);
            // Drawn all the same, so that whoever looks at it sees what the scene did.
            if (!waitForSceneReady(*view.rootObject())) {
                std::fprintf(stderr, "%s: the scene did not become ready\n", qPrintable(name));
                ++failures;
            }
            wait(state.settleMs);
            waitForPictures(view);
            if (state.check)
                waitForFadesToEnd(view);
            failures += saveShot(view, outDir, name);
            if (state.themed)
                themedNames << name;
            failures +=
                state.layoutChecked ? checkTextLayout(view, outDir, name) : checkTextContrast(view, outDir, name);
            if (state.check) {
                const QStringList faults = state.check(view);
                for (const QString& fault : faults)
                    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(fault));
                failures += faults.isEmpty() ? 0 : 1;
            }
        }
        if (const QString fault = sameInEveryTheme(outDir, themedNames); !fault.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(state.screen + "--" + state.state), qPrintable(fault));
            ++failures;
        }
    }
    // The screens that draw their pages themselves draw them as a rider's window does.
    if (!softwarePass) {
        for (const ShotGroup& group : groups)
            if (group.draw && wanted(group.name))
                failures += group.draw(app, outDir);
    }
    failures += reportRepeatedPictures(outDir, picturesSince(outDir, started));
    return failures == 0 ? 0 : 1;
}
