// Draws every shared control, the message dialog, the rail and the splash in
// their named states and each colour theme, one PNG per state, for people to
// look at. Usage: velomira_screenshots OUTDIR [--gl] | --index OUTDIR
#include "config/themes.h"
#include "ridestates.h"
#include "shellstates.h"
#include "ridudegui/qmlmodule.h"
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Stands in for the message-box model: same properties, no answer.
class FakeMessageBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int iconType MEMBER iconType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString informativeText MEMBER informativeText CONSTANT)
    Q_PROPERTY(bool richText MEMBER richText CONSTANT)
    Q_PROPERTY(QVariantList buttons MEMBER buttons CONSTANT)

public:
    int iconType = 1;
    QString title;
    QString text;
    QString informativeText;
    bool richText = false;
    QVariantList buttons;
    Q_INVOKABLE void clicked(int) {}
};

class FakeSplash : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)

public:
    QString message;
    QString version = QStringLiteral("1.2.3.4");
};

struct State
{
    QString screen;
    QString state;
    QString scene;
    QVariantMap properties;
    bool themed = true;
    bool needsGl = false;
    std::function<void(QQmlContext*, QObject* owner)> setup;
};

QVariantList buttons(std::initializer_list<std::pair<const char*, bool>> list)
{
    QVariantList result;
    int value = 1;
    for (const auto& [text, isDefault] : list)
        result << QVariantMap{{"text", QString::fromUtf8(text)}, {"value", value++}, {"isDefault", isDefault}};
    return result;
}

std::function<void(QQmlContext*, QObject*)> messageBox(int icon, const QString& title, const QString& text,
                                                       const QString& info, const QVariantList& buttonList)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* model = new FakeMessageBox;
        model->setParent(owner);
        model->iconType = icon;
        model->title = title;
        model->text = text;
        model->informativeText = info;
        model->richText = Qt::mightBeRichText(text) || Qt::mightBeRichText(info);
        model->buttons = buttonList;
        context->setContextProperty(QStringLiteral("msgbox"), model);
    };
}

std::function<void(QQmlContext*, QObject*)> splash(const QString& message, bool present = true)
{
    return [=](QQmlContext* context, QObject* owner) {
        if (!present)
            return;
        auto* model = new FakeSplash;
        model->setParent(owner);
        model->message = message;
        context->setContextProperty(QStringLiteral("splash"), model);
    };
}

QString pictureDataUrl()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, QColor("#e06030"));
    painter.fillRect(100, 0, 100, 100, QColor("#3070e0"));
    painter.setBrush(QColor("#ffd040"));
    painter.drawEllipse(QPoint(100, 50), 30, 30);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QList<State> states()
{
    const QString longText = QStringLiteral(
        "The ride could not be saved to the activity database. Your ride is kept in the auto-save file and "
        "will be offered again at the next start.");
    QList<State> list;
    list << State{"controls", "buttons", "Buttons.qml", {}, true, false, {}};
    list << State{"controls", "inputs", "Inputs.qml", {}, true, false, {}};
    list << State{"controls", "settings-card", "SettingsCard.qml", {}, true, false, {}};
    list << State{"controls", "settings-card-narrow-stacked", "SettingsCard.qml", {{"cardWidth", 460}}, true,
                  false, {}};
    list << State{"controls", "icons", "Icons.qml", {}, true, false, {}};
    list << State{"controls", "dropdown-open-and-tooltip", "Menus.qml", {}, true, false, {}};

    list << State{"rail", "full", "Rail.qml", {}, true, false, {}};
    list << State{"rail", "compact", "Rail.qml", {{"railHeight", 560}}, true, false, {}};
    list << State{"rail", "short-window-scrolls", "Rail.qml", {{"railHeight", 300}}, true, false, {}};
    list << State{"rail", "signed-out-no-lights", "Rail.qml",
                  {{"signedIn", false}, {"lightCount", 0}, {"page", 0}}, true, false, {}};
    list << State{"rail", "account-shown", "Rail.qml", {{"accountShown", true}}, true, false, {}};
    list << State{"rail", "theme-menu-open", "Rail.qml", {{"openThemeMenu", true}}, true, false, {}};
    list << State{"rail", "with-picture", "Rail.qml", {{"picture", pictureDataUrl()}}, true, true, {}};

    const QVariantList okCancel = buttons({{"OK", true}, {"Cancel", false}});
    list << State{"message-dialog", "shell-information", "ShellDialog.qml", {}, true, false,
                  messageBox(1, "Ride saved", "Your ride was saved and will be uploaded.", "", okCancel)};
    list << State{"message-dialog", "shell-warning-four-buttons", "ShellDialog.qml", {}, true, false,
                  messageBox(2, "Unsaved changes", longText, "Choose what happens to the changes.",
                             buttons({{"Save to the database", true}, {"Discard changes", false},
                                      {"Keep editing", false}, {"Cancel", false}}))};
    list << State{"message-dialog", "shell-critical-rich-link", "ShellDialog.qml", {}, true, false,
                  messageBox(3, "Sensor problem",
                             "The trainer <b>" + QStringLiteral("Garage <Kickr>").toHtmlEscaped()
                                 + "</b> stopped answering. Check it in "
                                   "<a href=\"velomira:settings/sensors\">Settings \u2192 Sensors</a>.",
                             "<a href=\"https://www.velomira.com/help\">Help</a>", okCancel)};
    list << State{"message-dialog", "shell-no-icon-plain", "ShellDialog.qml", {}, true, false,
                  messageBox(0, "", "Plain text keeps <tags> & line breaks\nas typed.", "", okCancel)};
    list << State{"message-dialog", "window-question", "WindowDialog.qml", {}, true, false,
                  messageBox(4, "Quit", "Do you want to stop the ride?", "", buttons({{"Yes", true}, {"No", false}}))};

    list << State{"ride-start", "loop-with-coach", "RideStart.qml", {}, true, false, rideStartPage(true, false, false)};
    list << State{"ride-start", "workout", "RideStart.qml", {}, true, false, rideStartPage(false, true, false)};
    list << State{"ride-start", "download-in-progress", "RideStart.qml", {}, false, false,
                  rideStartPage(false, false, true)};
    list << State{"end-run", "riding", "EndRun.qml", {}, true, false, endRunWindow()};
    list << State{"save-ride", "saving", "SaveRide.qml", {}, true, false, saveRideWindow("FIT file saved", 62)};
    list << State{"save-ride", "saved", "SaveRide.qml", {}, true, false,
                  saveRideWindow("Ride has been saved successfully", 100)};
    list << State{"save-ride", "local-save-failed", "SaveRide.qml", {}, false, false,
                  saveRideWindow("Error saving activity", 75)};

    list << State{"splash", "starting", "Splash.qml", {}, false, false, splash("Signing in")};
    list << State{"splash", "long-message-elided", "Splash.qml", {}, false, false,
                  splash("Importing the ride catalogue and downloading control files for every ride")};
    list << State{"splash", "without-host", "Splash.qml", {}, false, false, splash({}, false)};
    return list;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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

} // namespace

int main(int argc, char** argv)
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--index"))
        return writeIndex(args.at(2));
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velomira_screenshots OUTDIR [--gl] | --index OUTDIR\n");
        return 2;
    }
    const QString outDir = args.at(1);
    const bool glPass = args.contains(QStringLiteral("--gl"));
    QDir().mkpath(outDir);
    velomira::util::registerFonts();
    QFont font(QStringLiteral("Inter"));
    font.setPointSize(10);
    QApplication::setFont(font);

    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const State& state : states()) {
        if (state.needsGl != glPass)
            continue;
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            velomira::config::applyTheme(app, themeId);
            QObject owner;
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            view.setResizeMode(QQuickView::SizeViewToRootObject);
            if (state.setup)
                state.setup(view.rootContext(), &owner);
            view.setInitialProperties(state.properties);
            view.setSource(QUrl(QStringLiteral("qrc:/catalogue/") + state.scene));
            if (view.status() != QQuickView::Ready || !view.rootObject()) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            view.show();
            wait(400);
            const QImage image = view.grabWindow();
            QString name = state.screen + "--" + state.state;
            if (state.themed)
                name += "--" + QString::fromLatin1(themeId);
            const QString path = QDir(outDir).filePath(name + ".png");
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                ++failures;
            }
        }
    }
    if (!glPass)
        failures += drawShellStates(app, outDir);
    return failures == 0 ? 0 : 1;
}

#include "catalogue.moc"
