// The QML module's ties run one way: the shell uses the screens, a screen the
// shared controls (and the folders it holds), the controls nothing above them.
// Read from the module's own files: the QML and JavaScript files each folder
// hands to the module (velomira_add_qml in its CMakeLists.txt) and the types
// its headers declare for QML; a file that names a type of another folder
// ties its folder to that one. The C++ beside the QML keeps the same order: a
// folder's sources include, and its library links, only what its QML may use.
// The module's QML also keeps the rows a Repeater makes out of Qt Quick's
// layouts (see repeatersInLayouts).
#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The folders a screen holds as parts of itself: the catalogue page shows the
// ride details pane and the queue builder, the ride screen the HUD and the
// ride panels. Every other screen takes types from controls/ only.
const QHash<QString, QStringList> kScreenParts = {
    {QStringLiteral("catalog"), {QStringLiteral("details")}},
    {QStringLiteral("ridescene"), {QStringLiteral("hud"), QStringLiteral("panels")}},
};

bool mayUse(const QString& folder, const QString& other)
{
    if (other == folder || other == QLatin1String("controls"))
        return true;
    if (folder == QLatin1String("controls") || other == QLatin1String("shell"))
        return false;
    return folder == QLatin1String("shell") || kScreenParts.value(folder).contains(other);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct Token
{
    bool isString = false;
    QString text;
    bool afterDot = false;
};

// The names and string literals of a QML or JavaScript file, comments and
// regular expression literals left out.
QList<Token> tokensOf(const QString& source)
{
    QList<Token> tokens;
    QChar previous; // the last character that was not a space
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (source.mid(i, 2) == QLatin1String("//")) {
            i = source.indexOf(QLatin1Char('\n'), i);
            i = i < 0 ? n : i;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            i = source.indexOf(QLatin1String("*/"), i + 2);
            i = i < 0 ? n : i + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n && source.at(j) != c)
                j += source.at(j) == QLatin1Char('\\') ? 2 : 1;
            tokens.append({true, source.mid(i + 1, j - i - 1), false});
            i = j + 1;
            previous = c;
        } else if (c == QLatin1Char('/') && (previous.isNull() || QStringLiteral("(,=:[!&|?{};").contains(previous))) {
            // A regular expression literal, up to its closing slash outside a class.
            bool inClass = false;
            qsizetype j = i + 1;
            for (; j < n && source.at(j) != QLatin1Char('\n'); ++j) {
                const QChar r = source.at(j);
                if (r == QLatin1Char('\\'))
                    ++j;
                else if (r == QLatin1Char('['))
                    inClass = true;
                else if (r == QLatin1Char(']'))
                    inClass = false;
                else if (r == QLatin1Char('/') && !inClass)
                    break;
            }
            i = j + 1;
            previous = QLatin1Char('/');
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (source.at(j).isLetterOrNumber() || source.at(j) == QLatin1Char('_')))
                ++j;
            tokens.append({false, source.mid(i, j - i), previous == QLatin1Char('.')});
            i = j;
            previous = QLatin1Char('a');
        } else {
            if (!c.isSpace())
                previous = c;
            ++i;
        }
    }
    return tokens;
}

// The module as its files describe it.
struct Module
{
    QStringList folders;
    QHash<QString, QStringList> files; // folder -> the QML and JavaScript files it hands to the module
    QHash<QString, QString> definedIn; // type name, or "name.js" -> folder
    QHash<QString, QString> definingFile; // type name -> the file that defines it, relative to the module
    QStringList problems;
};

// The arguments of every call of `command` in a CMake file, comments left out.
QList<QStringList> cmakeCalls(const QString& cmake, const QString& command)
{
    QString text = cmake;
    text.remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    QList<QStringList> calls;
    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(([^)]*)\\)").arg(command));
    for (const QRegularExpressionMatch& m : call.globalMatch(text))
        calls.append(m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
    return calls;
}

Module readModule(const QString& root)
{
    Module module;
    const QString rootCmake = readText(root + QStringLiteral("/CMakeLists.txt"));
    for (const QStringList& arguments : cmakeCalls(rootCmake, QStringLiteral("set")))
        if (arguments.value(0) == QLatin1String("velomira_screen_folders"))
            module.folders = arguments.mid(1);
    if (module.folders.isEmpty())
        module.problems.append(QStringLiteral("no velomira_screen_folders in %1/CMakeLists.txt").arg(root));

    const QRegularExpression declaration(QStringLiteral("^\\s*QML_(ELEMENT|NAMED_ELEMENT\\((\\w+)\\))"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpression classHead(QStringLiteral("\\b(?:class|struct)\\s+(\\w+)\\s*(?:final\\s*)?[:{]"));
    auto define = [&module](const QString& name, const QString& folder, const QString& file) {
        if (module.definedIn.contains(name) && module.definingFile.value(name) != file)
            module.problems.append(
                QStringLiteral("%1 is defined twice: in %2 and %3").arg(name, module.definingFile.value(name), file));
        module.definedIn.insert(name, folder);
        module.definingFile.insert(name, file);
    };
    for (const QString& folder : std::as_const(module.folders)) {
        const QDir dir(root + QLatin1Char('/') + folder);
        const QString cmake = readText(dir.filePath(QStringLiteral("CMakeLists.txt")));
        for (QStringList arguments : cmakeCalls(cmake, QStringLiteral("velomira_add_qml"))) {
            const qsizetype prefix = arguments.indexOf(QStringLiteral("URL_PREFIX"));
            if (prefix >= 0)
                arguments.remove(prefix, 2);
            for (const QString& file : std::as_const(arguments)) {
                const QString relative = folder + QLatin1Char('/') + file;
                if (!dir.exists(file))
                    module.problems.append(
                        QStringLiteral("%1 is handed to the module but does not exist").arg(relative));
                module.files[folder].append(file);
                define(file.endsWith(QLatin1String(".js")) ? file : file.chopped(4), folder, relative);
            }
        }
        for (const QString& header : dir.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name)) {
            const QString source = readText(dir.filePath(header));
            for (const QRegularExpressionMatch& m : declaration.globalMatch(source)) {
                QString name = m.captured(2);
                if (name.isEmpty()) {
                    // The class whose body holds the declaration: the last one opened before it.
                    for (const QRegularExpressionMatch& head : classHead.globalMatch(source.left(m.capturedStart())))
                        name = head.captured(1);
                }
                if (!name.isEmpty())
                    define(name, folder, folder + QLatin1Char('/') + header);
            }
        }
    }
    return module;
}

struct Tie
{
    QString file; // relative to the module
    QString folder;
    QString type;
    QString typeFolder;
};

// Every type of another folder that a file names: as an object, a property's
// type, a singleton or attached object, a JavaScript import or a file name
// (a Loader's source).
QList<Tie> tiesOf(const QString& root, const Module& module)
{
    QList<Tie> ties;
    const QRegularExpression fileName(QStringLiteral("\\b(\\w+)\\.(qml|js)\\b"));
    for (const QString& folder : module.folders) {
        for (const QString& file : module.files.value(folder)) {
            QStringList used;
            for (const Token& token : tokensOf(readText(QStringLiteral("%1/%2/%3").arg(root, folder, file)))) {
                if (!token.isString && !token.afterDot && module.definedIn.contains(token.text)) {
                    used.append(token.text);
                } else if (token.isString) {
                    for (const QRegularExpressionMatch& m : fileName.globalMatch(token.text)) {
                        const QString name = m.captured(2) == QLatin1String("js") ? m.captured(0) : m.captured(1);
                        if (module.definedIn.contains(name))
                            used.append(name);
                    }
                }
            }
            used.removeDuplicates();
            for (const QString& type : std::as_const(used)) {
                const QString typeFolder = module.definedIn.value(type);
                if (typeFolder != folder)
                    ties.append({folder + QLatin1Char('/') + file, folder, type, typeFolder});
            }
        }
    }
    return ties;
}

// A C++ tie of a folder to another: an include of one of the other's headers,
// or a link of its library (the module's own libraries, which hold every
// screen, count as the shell's).
struct CppTie
{
    QString file; // relative to the module
    QString folder;
    QString otherFolder;
    QString what; // the header or the library, as the file names it
    bool isLink = false;
};

QList<CppTie> cppTiesOf(const QString& root, const Module& module)
{
    QList<CppTie> ties;
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<](ridudegui/(\\w+)/[^\">]+)[\">]"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression library(QStringLiteral("^velomira_ridudegui(?:_(\\w+))?$"));
    for (const QString& folder : module.folders) {
        const QDir dir(root + QLatin1Char('/') + folder);
        for (const QString& file :
             dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDir::Name)) {
            for (const QRegularExpressionMatch& m : include.globalMatch(readText(dir.filePath(file)))) {
                if (m.captured(2) != folder && module.folders.contains(m.captured(2)))
                    ties.append({folder + QLatin1Char('/') + file, folder, m.captured(2), m.captured(1), false});
            }
        }
        const QString cmakeFile = folder + QStringLiteral("/CMakeLists.txt");
        const QString cmake = readText(root + QLatin1Char('/') + cmakeFile);
        QStringList linked;
        for (const QStringList& arguments : cmakeCalls(cmake, QStringLiteral("velomira_add_library")))
            linked += arguments.mid(1);
        for (const QStringList& arguments : cmakeCalls(cmake, QStringLiteral("target_link_libraries")))
            linked += arguments.mid(1);
        linked.removeDuplicates();
        for (const QString& name : std::as_const(linked)) {
            const QRegularExpressionMatch m = library.match(name);
            if (!m.hasMatch())
                continue;
            const QString other = module.folders.contains(m.captured(1)) ? m.captured(1) : QStringLiteral("shell");
            if (other != folder)
                ties.append({cmakeFile, folder, other, name, true});
        }
    }
    return ties;
}

// What is wrong with a folder's C++ tie, or nothing: it runs against the
// order, or it links a library whose headers the folder never includes.
QString cppTieProblem(const CppTie& tie, const QList<CppTie>& all)
{
    if (!mayUse(tie.folder, tie.otherFolder))
        return QStringLiteral("%1 %2 %3 of %4/: the shell uses the screens, a screen controls/ and the folders it "
                              "holds, controls/ nothing above it; what several screens share belongs in controls/")
            .arg(tie.file, tie.isLink ? QStringLiteral("links") : QStringLiteral("includes"), tie.what,
                 tie.otherFolder);
    if (!tie.isLink)
        return {};
    for (const CppTie& other : all)
        if (!other.isLink && other.folder == tie.folder && other.otherFolder == tie.otherFolder)
            return {};
    return QStringLiteral("%1 links %2, but no source of %3/ includes a header of %4/")
        .arg(tie.file, tie.what, tie.folder, tie.otherFolder);
}

QString moduleRoot()
{
    return QStringLiteral(VELOMIRA_RIDUDEGUI_DIR);
}

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The palette's colours as QML reads them (pal.highlight, root.palette.window)
// and the theme's own, which follow the theme; the fixed colours (a partner's,
// those over pictures and tiles, the greens) and ThemeColors' functions are
// not among them.
const QString kThemedColour = QStringLiteral(
    R"((?:(?:\w+\.)*\w+\.(?:window|windowText|base|alternateBase|text|button|buttonText|highlight|)"
    R"(highlightedText|mid|midlight|light|dark|shadow|link|linkVisited|placeholderText|brightText)\b)"
    R"(|ThemeColors\.(?!(?:googleBlue|googleBluePressed|stravaOrange|trainingPeaksBlue|success|successFill|)"
    R"(picture\w*|map\w*|unknownDifficulty|edge|caution)\b)\w+\b(?!\s*\()))");

// The names a file gives a themed colour ("property color textColor:
// pal.windowText"), also one chosen between themed colours ("tone ===
// 'failure' ? ThemeColors.error : pal.windowText", over as many lines as
// the choice takes), through which a tint would be mixed all the same.
QStringList colourAliases(const QString& text)
{
    static const QRegularExpression declared(QStringLiteral(R"(property\s+color\s+(\w+)\s*:(.*)$)"));
    static const QRegularExpression continued(QStringLiteral(R"(^\s*(?:[?:|&+-]|\|\||&&))"));
    static const QRegularExpression themed(kThemedColour);
    QStringList names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = declared.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        QString value = m.captured(2);
        for (qsizetype j = i + 1; j < lines.size() && continued.match(lines.at(j)).hasMatch(); ++j)
            value += QLatin1Char(' ') + lines.at(j);
        value.remove(QRegularExpression(QStringLiteral("//.*$")));
        if (themed.match(value).hasMatch())
            names << m.captured(1);
    }
    return names;
}

// The text with its comments blanked out, lines kept where they were.
QString withoutComments(const QString& text)
{
    QString plain = text;
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (plain.at(i) != QLatin1Char('\n'))
                plain[i] = QLatin1Char(' ');
    }
    return plain;
}

// Values that are fixed whatever the theme, each where it is drawn: the ride
// menu's white and green, a map pin's outline over the tiles, the big main
// action's size, the product's name in the about pane and the sizes of a few
// glyphs drawn as marks.
struct Fixed
{
    const char* file;
    const char* text;
};
const Fixed kFixed[] = {
    {"controls/VmraConstants.qml", ""},
    {"controls/DarkMenuItem.qml", "\"#80FFFFFF\""},
    {"controls/DarkMenuItem.qml", "\"#508BC34A\""},
    {"controls/GeoMarker.qml", "\"#60353839\" : \"#60F5F5F5\""},
    {"controls/PrimaryButton.qml", "font.pointSize: big ? 21 :"},
    {"controls/MessageDialog.qml", "font.pointSize: type === 3 ? 20 : 16"},
    {"controls/PrefCheckBox.qml", "font.pixelSize: 15"},
    {"controls/SoftButton.qml", "font.pixelSize: 17"},
    {"settings/SettingsAboutPane.qml", "font.pointSize: 22"},
    // The splash screen's navy panel and pale texts over its photo, and the
    // scrim under a dialog on the shell.
    {"shell/SplashScreen.qml", ""},
    {"shell/MainWindowShell.qml", "\"#A6000000\""},
    // The map's attribution over its tiles and its zoom glyphs, a chip's tick.
    {"catalog/CatalogMap.qml", "font.pixelSize: 10"},
    {"catalog/CatalogMap.qml", "font.pixelSize: 22"},
    {"catalog/CatalogFilterBar.qml", "font.pixelSize: 11"},
    // The ground a card's own fill makes over the window, as the contrast of
    // its texts is judged on.
    {"catalog/CatalogCard.qml", "backdrop: Qt.tint(card.palette.window, card.color)"},
    // The ride details' and the queue's action buttons, and the rating's glyphs.
    {"details/VideoDetails.qml", "font.pointSize: 15"},
    {"details/QueueBuilder.qml", "font.pointSize: 15"},
    {"details/QueueSummaryDialog.qml", "font.pointSize: 15"},
    {"details/QueueSummaryDialog.qml", "font.pointSize: 16"},
    // The partners' sign-in buttons, drawn to their own artwork's sizes.
    {"setup/LoginDialog.qml", "font.pixelSize: 40"},
    {"setup/LoginDialog.qml", "font.pixelSize: 26"},
    {"setup/LoginDialog.qml", "font.pixelSize: 22"},
    {"setup/LoginDialog.qml", "font.pixelSize: 19"},
    // The ride start's Back and Start buttons, and the leaderboard's medal glyph.
    {"ridestart/RideDetails.qml", "font.pointSize: 15"},
    {"challenges/ChallengeView.qml", "font.pixelSize: 22"},
    // The caller's own colour for the mark, faded while it is off.
    {"controls/RideFlagButton.qml", "Qt.rgba(button.offColor.r, button.offColor.g, button.offColor.b, 0.62)"},
    // A placeholder's ground and marks in the ink that reads on its caller's
    // ground (a logo's light tile in every theme), and the power zones'
    // colours lifted towards white for the raised graph.
    {"controls/PicturePlaceholder.qml", "color: Qt.alpha(inkBase, 0.07)"},
    {"controls/PicturePlaceholder.qml", "ink: Qt.alpha(inkBase, 0.38)"},
    {"controls/WorkoutPowerGraph.qml", "function lifted(c) {"},
    // The partner's black sign-in button, and while it is pressed.
    {"setup/LoginDialog.qml", "color: appleButton.down ? \"#222222\" : \"black\""},
    // Home's hero texts over its photo: white, softened for the greeting,
    // the country and the facts' captions.
    {"home/HomePage.qml", "color: Qt.rgba(1, 1, 1, 0.85)"},
    {"home/HomePage.qml", "color: Qt.rgba(1, 1, 1, 0.8)"},
    {"home/HomePage.qml", "color: Qt.rgba(1, 1, 1, 0.65)"},
    // Training's pills: a faint wash of the pill's own colour (a session's
    // role or status) under that colour as text, lifted on a dark theme, and
    // the glass pill's dark fill, which its users replace.
    {"training/TrainingPage.qml", "chip: Qt.rgba(tint.r, tint.g, tint.b, onDark ? 0.2 : 0.14)"},
    {"training/TrainingPage.qml", "ThemeColors.readableOn(onDark ? Qt.lighter(tint, 1.25) : tint, chip, row)"},
    {"training/TrainingPlanView.qml", "chip: Qt.rgba(tint.r, tint.g, tint.b, darkTheme ? 0.2 : 0.14)"},
    {"training/TrainingPlanView.qml", "ThemeColors.readableOn(darkTheme ? Qt.lighter(tint, 1.25) : tint, chip)"},
    {"training/TrainingPage.qml", "chip: Qt.rgba(tint.r, tint.g, tint.b, page.dark ? 0.16 : 0.12)"},
    {"training/TrainingPage.qml", "property color fill: Qt.rgba(0, 0, 0, page.dark ? 0.45 : 0.55)"},
    // The day rings' mint of a day done and red edge of a day missed.
    {"training/TrainingPage.qml", "Qt.rgba(0.247, 0.749, 0.498, 0.16)"},
    {"training/TrainingPage.qml", "Qt.rgba(0.898, 0.282, 0.302, 0.6)"},
    // A schedule row's icon glyphs, and the finished plan's party sign, a
    // little larger than the title it stands before.
    {"training/TrainingPage.qml", "font.pixelSize: 18"},
    {"training/TrainingPage.qml", "font.pixelSize: finishedTitle.fontInfo.pixelSize + 4"},
    // The ride screen over the video: the HUD cells' sizes in the cell's
    // units (the balance cell's, the fitted figure, the day period's suffix)
    // and the digit face measured at 100 px; the balance band's blue and
    // orange and its centre tick; a message's shadow.
    {"hud/BalanceDialItem.qml", "font.pixelSize: root._px("},
    {"hud/BalanceDialItem.qml", "leftColor: _darkInk ? \"#8C328BFF\" : \"#CC1F5FC8\""},
    {"hud/BalanceDialItem.qml", "rightColor: _darkInk ? \"#8CFF6738\" : \"#CCC2410F\""},
    {"hud/BalanceDialItem.qml", "\"#C0FFFFFF\""},
    {"hud/DialItem.qml", "font.pixelSize: primaryValueMetrics.advanceWidth > width - 2"},
    {"hud/TimeDialItem.qml", "font.pixelSize: root.legible(Math.floor(24 * root.fontScale / 1.168 + 0.5))"},
    {"hud/DialPaint.qml", "font.pixelSize: 100"},
    {"hud/MessageItem.qml", "\"#80000000\""},
    // The ride route over the map's tiles and a pin's light outline.
    {"panels/LiveMap.qml", "routeColor: Qt.rgba(1, 0, 0, 0.35)"},
    {"panels/PinShape.qml", "\"#60F5F5F5\""},
    // The ride scene's texts sized by the HUD scale: the help, the queue
    // badge, the centre message, the context menu (and its border), the
    // Wattbike level and the workout message; the workout strip's power line
    // rim, its label plates and its pale labels.
    {"ridescene/RideGuiMain.qml", "font.pixelSize: Math.max(1, Math.floor(36 * _guiState.guiScale))"},
    {"ridescene/RideGuiMain.qml", "font.pixelSize: Math.max(13, Math.floor(22 * _guiState.guiScale))"},
    {"ridescene/RideGuiMain.qml", "font.pixelSize: Math.max(10, Math.floor(panel.fontSize * _guiState.guiScale * 2))"},
    {"ridescene/RideContextMenu.qml", "font.pixelSize: Math.max(16, menu.guiScale * 28)"},
    {"ridescene/RideContextMenu.qml", "border.color: \"#40FFFFFF\""},
    {"ridescene/WattBikeIndicatorItem.qml", "font.pixelSize: Math.max(1, 72 * root.guiScale)"},
    {"ridescene/WorkoutMessageItem.qml", "font.pixelSize: Math.trunc(256 * root.guiScale)"},
    {"ridescene/WorkoutMessageItem.qml", "font.pixelSize: Math.trunc(64 * root.guiScale)"},
    {"ridescene/WorkoutStrip.qml", "strokeColor: Qt.rgba(0, 0, 0, 0.55)"},
    {"ridescene/WorkoutStrip.qml", "color: Qt.rgba(0, 0, 0, 0.7)"},
    {"ridescene/WorkoutStrip.qml", "color: Qt.rgba(1, 1, 1, 0.9)"},
    // The top message's size before the HUD scale, and the HUD scale's own
    // defaults until the scene binds its scale.
    {"hud/MessageItem.qml", "property int fontSize: 24"},
    {"ridescene/RideGuiMain.qml", "fontSize: 36"},
    {"ridescene/RideContextMenu.qml", "property real guiScale: 1"},
    {"ridescene/WattBikeIndicatorItem.qml", "property real guiScale: 0.5"},
    {"ridescene/WorkoutMessageItem.qml", "property real guiScale: 0.5"},
};

bool isFixed(const QString& relative, const QString& line)
{
    for (const Fixed& fixed : kFixed)
        if (relative == QLatin1String(fixed.file) && line.contains(QLatin1String(fixed.text)))
            return true;
    return false;
}

// The properties a type of the module sizes a font by ("valueSize" of Stat,
// whose texts read "font.pointSize: stat.valueSize"), by the type's name: a
// size given there in numbers is a size of its own under another name.
QHash<QString, QStringList> fontSizeProperties(const QString& root)
{
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*(?:readonly\s+)?property\s+(?:real|int|double|var)\s+(\w+)\s*:)"));
    static const QRegularExpression sizeBinding(QStringLiteral(R"(\b(?:pointSize|pixelSize)\s*:\s*(.*)$)"));
    static const QRegularExpression member(QStringLiteral(R"((?<![\w.])(?:\w+\.)*(\w+))"));
    QHash<QString, QStringList> sizes;
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QStringList lines = readText(path).split(QLatin1Char('\n'));
        QStringList properties;
        for (const QString& line : lines)
            if (const QRegularExpressionMatch m = declared.match(line); m.hasMatch())
                properties << m.captured(1);
        QStringList read;
        for (const QString& line : lines)
            if (const QRegularExpressionMatch m = sizeBinding.match(line); m.hasMatch())
                for (auto it = member.globalMatch(m.captured(1)); it.hasNext();)
                    if (const QString name = it.next().captured(1); properties.contains(name) && !read.contains(name))
                        read << name;
        if (!read.isEmpty())
            sizes.insert(QFileInfo(path).completeBaseName(), read);
    }
    return sizes;
}

// The lines that give one of those properties a number or an offset, in the
// type's own file or inside a block of the type (or of a component made of
// it), where the type's texts then take a size of their own. A fixed line
// still opens and closes its blocks.
QStringList ownSizesByName(const QString& file, const QString& text, const QHash<QString, QStringList>& sizes)
{
    static const QRegularExpression trailingComment(QStringLiteral(R"(\s//.*$)"));
    static const QRegularExpression component(QStringLiteral(R"(\bcomponent\s+(\w+)\s*:\s*(\w+)\s*$)"));
    static const QRegularExpression type(QStringLiteral(R"(\b([A-Z]\w*)\s*$)"));
    static const QRegularExpression given(
        QStringLiteral(R"(^\s*(?:readonly\s+)?(?:property\s+\w+\s+)?(?:\w+\.)*(\w+)\s*:(.*)$)"));
    static const QRegularExpression numbered(QStringLiteral(R"(^\s*(?:[\w.]+\s*[-+]\s*)?-?\d+(?:\.\d+)?\s*$)"));
    const QString own = QFileInfo(file).completeBaseName();
    QHash<QString, QString> made;
    QStringList stack;
    QStringList found;
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++number;
        if (line.trimmed().startsWith(QLatin1String("//")))
            continue;
        const bool fixed = isFixed(file, line);
        line.remove(trailingComment);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            const QChar c = i < line.size() ? line.at(i) : QLatin1Char(';');
            if (c != QLatin1Char('{') && c != QLatin1Char('}') && c != QLatin1Char(';'))
                continue;
            const QString segment = line.mid(start, i - start);
            start = i + 1;
            // A state's changes may set any type's size, whatever their target.
            const auto sizedHere = [&](const QString& name) {
                if (stack.isEmpty())
                    return false;
                if (stack.last() != QLatin1String("PropertyChanges"))
                    return sizes.value(stack.last()).contains(name);
                for (const QStringList& names : sizes)
                    if (names.contains(name))
                        return true;
                return false;
            };
            if (const QRegularExpressionMatch m = given.match(segment);
                !fixed && m.hasMatch() && sizedHere(m.captured(1)) && numbered.match(m.captured(2)).hasMatch())
                found << QStringLiteral("%1:%2: a font size of its own, as %3's %4 (ThemeColors' type scale)")
                             .arg(file)
                             .arg(number)
                             .arg(stack.last(), m.captured(1));
            if (c == QLatin1Char('}')) {
                if (!stack.isEmpty())
                    stack.removeLast();
            } else if (c == QLatin1Char('{')) {
                QString opened = type.match(segment).captured(1);
                if (const QRegularExpressionMatch m = component.match(segment); m.hasMatch()) {
                    opened = made.value(m.captured(2), m.captured(2));
                    made.insert(m.captured(1), opened);
                }
                // The file's first block is its own type.
                stack << (stack.isEmpty() && sizes.contains(own) ? own : made.value(opened, opened));
            }
        }
    }
    return found;
}

// The text with each expression on one line: a line break inside a binding
// or a call (after an operator, a comma or an open bracket, or before an
// operator or a closing bracket) becomes a blank, so "hovered\n? a : b"
// reads as one statement. Offsets stay where they were.
QString statementsOf(const QString& plain)
{
    QString joined = plain;
    static const QString after = QStringLiteral("?:|&(,+-*/=");
    static const QString before = QStringLiteral("?:|&)+*/");
    for (qsizetype i = 0; i < joined.size(); ++i) {
        if (joined.at(i) != QLatin1Char('\n'))
            continue;
        qsizetype back = i - 1;
        while (back >= 0 && joined.at(back).isSpace() && joined.at(back) != QLatin1Char('\n'))
            --back;
        qsizetype ahead = i + 1;
        while (ahead < joined.size() && joined.at(ahead).isSpace())
            ++ahead;
        if ((back >= 0 && after.contains(joined.at(back)))
            || (ahead < joined.size() && before.contains(joined.at(ahead))))
            joined[i] = QLatin1Char(' ');
    }
    return joined;
}

// The names QML reads as colours (the SVG colour names), "transparent" aside.
const char* const kColourNames =
    "aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet brown "
    "burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue "
    "darkcyan darkgoldenrod darkgray darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange "
    "darkorchid darkred darksalmon darkseagreen darkslateblue darkslategray darkslategrey darkturquoise "
    "darkviolet deeppink deepskyblue dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia "
    "gainsboro ghostwhite gold goldenrod gray green greenyellow grey honeydew hotpink indianred indigo "
    "ivory khaki lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan "
    "lightgoldenrodyellow lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue "
    "lightslategray lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon "
    "mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen mediumslateblue "
    "mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream mistyrose moccasin "
    "navajowhite navy oldlace olive olivedrab orange orangered orchid palegoldenrod palegreen "
    "paleturquoise palevioletred papayawhip peachpuff peru pink plum powderblue purple red rosybrown "
    "royalblue saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue slategray "
    "slategrey snow springgreen steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke "
    "yellow yellowgreen";

// A colour written out: a hex in either quotes, or a colour's name ("lightgrey").
QString literalColour()
{
    const QStringList names = QString::fromLatin1(kColourNames).split(QLatin1Char(' '));
    return QStringLiteral(R"((?:"#[0-9A-Fa-f]{3,8}"|\x27#[0-9A-Fa-f]{3,8}\x27|["\x27](?:%1)["\x27]))")
        .arg(names.join(QLatin1Char('|')));
}

// The opaque colours ThemeColors gives in numbers, the same in every theme
// (errorRed, the greens, the partners'), as the written colours that stand
// for them: "#d64541" in any case, with or without an alpha of ff. A colour
// a role takes in one theme only may be another screen's hue.
QString roleColours()
{
    static const QRegularExpression rgb(
        QStringLiteral(R"(static\s+QColor\s+\w+\(\)\s*\{\s*return\s+)"
                       R"(QColor\(0x([0-9a-fA-F]{2}),\s*0x([0-9a-fA-F]{2}),\s*0x([0-9a-fA-F]{2})\);)"));
    QStringList hexes;
    for (auto it = rgb.globalMatch(readText(moduleRoot() + QStringLiteral("/controls/themecolors.h"))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString hex = m.captured(1) + m.captured(2) + m.captured(3);
        if (!hexes.contains(hex, Qt::CaseInsensitive))
            hexes << hex;
    }
    return QStringLiteral(R"(["\x27]#(?:[fF]{2})?(?i:%1)["\x27])").arg(hexes.join(QLatin1Char('|')));
}

// The lines of the module's QML and JavaScript that mix a tint of a themed
// colour, draw a see-through colour of their own, fade a themed colour by an
// opacity, colour a state (hover, press) of their own or set a font size of
// their own, where the theme's roles (ThemeColors) say them once for every
// page. A call is read whole, however many lines it spans.
QStringList ownStyles(const QString& root)
{
    static const QString colourCall = QStringLiteral(R"(Qt\.(?:alpha|rgba|hsla|hsva|lighter|darker|tint)\()");
    // In every folder: the window's text tinted, the application's font offset.
    static const QRegularExpression textTint(QStringLiteral(
        R"(Qt\.(?:rgba|hsla|hsva)\(\s*[\w.]+\.windowText\.\w+|Qt\.(?:rgba|hsla|hsva)\(\s*ThemeColors\.ink\.\w+|)"
        R"(Qt\.alpha\(\s*[\w.]+\.windowText\b|function \w+\(alpha\))"));
    // A helper that tints whatever colour it is given, under any name.
    static const QRegularExpression tintHelper(
        QStringLiteral(R"(function \w+\([^)]*\)\s*\{\s*return %1)").arg(colourCall));
    static const QRegularExpression appFont(QStringLiteral(R"(application\.font\.(?:pointSize|pixelSize))"));
    // Any themed colour tinted, lightened or darkened, a literal see-through
    // colour, a size in numbers or an offset of another text's font or of
    // a step of the scale.
    static const QRegularExpression anyTint(QStringLiteral(R"(%1\s*%2)").arg(colourCall, kThemedColour));
    static const QRegularExpression literalAlpha(QStringLiteral(
        R"(Qt\.(?:rgba|hsla|hsva)\(\s*[\d.]+(?:\s*/\s*[\d.]+)?\s*,[^,]*,[^,]*,\s*(?!1(?:\.0*)?\s*\))[^\s)]|)"
        R"("#[0-9A-Fa-f]{8}"|\x27#[0-9A-Fa-f]{8}\x27)"));
    static const QRegularExpression sizeBinding(QStringLiteral(R"(\b(?:pointSize|pixelSize)\s*(?::|=(?!=))\s*(.*)$)"));
    static const QRegularExpression sizeNumber(QStringLiteral(R"((?<![\w.])(?:[2-9]|\d{2,})(?:\.\d+)?\b)"));
    static const QRegularExpression fontOffset(QStringLiteral(
        R"((?:font\.(?:pointSize|pixelSize)|fontInfo\.\w+)\s*[-+*/]|[-+*/]\s*[\w.]*font\.(?:pointSize|pixelSize))"));
    static const QRegularExpression scaleOffset(
        QStringLiteral(R"(ThemeColors\.font\w+\s*[-+*/]\s*[\d(]|[\d)]\s*[-+*/]\s*ThemeColors\.font\w+)"));
    // A colour of its own for a state: a written colour or a colour call
    // chosen by hovering, pressing or the focus, a tint whose strength the
    // state chooses, or a colour a name of the file is given, chosen by the
    // state; read a statement at a time.
    static const QString state =
        QStringLiteral(R"(\b(?:hovered|containsMouse|pressed|down|highlighted|activeFocus|visualFocus)\b)");
    static const QString anyLiteral = literalColour();
    // A wash (a colour at an alpha) rather than a shade of a caller's
    // colour (Qt.darker(fill, 1.1) for a partner's button pressed).
    static const QString washCall = QStringLiteral(R"(Qt\.(?:alpha|rgba|hsla|hsva|tint)\()");
    static const QRegularExpression stateColour(
        QStringLiteral(R"(%1[^;\n{}]*\?[^;\n{}]*(?:%2|%3)|%3[^;\n{}]*%1[^;\n{}]*\?)").arg(state, anyLiteral, washCall));
    // A name for a state's colour (doneRowHover, pressedColor) given a
    // colour of its own.
    static const QRegularExpression stateName(
        QStringLiteral(R"(property\s+color\s+\w*(?:[Hh]over|[Pp]ress|[Ff]ocus)\w*\s*:[^;\n{}]*(?:%1|%2))")
            .arg(anyLiteral, washCall));
    // The names a file gives a colour of its own.
    static const QRegularExpression ownNamed(
        QStringLiteral(R"(property\s+color\s+(\w+)\s*:[^;\n{}]*(?:%1|%2))").arg(anyLiteral, washCall));
    // A written colour that a role gives (a failure's red, "#D64541").
    static const QRegularExpression rolesColour(roleColours());
    // A helper that tints a colour it is given, whatever comes before its return.
    static const QRegularExpression helper(QStringLiteral(R"(function\s+\w+\s*\(([^)]*)\)\s*\{)"));
    // An item in a themed colour (or another text's colour), or one over
    // texts in a themed colour, faded by an opacity of its own.
    static const QRegularExpression fadedBlock(QStringLiteral(R"(\b([A-Z]\w*)\s*\{)"));
    static const QRegularExpression fadedColour(
        QStringLiteral(R"(^\s*color\s*:\s*(?:%1|(?:\w+\.)+color)\s*$)").arg(kThemedColour),
        QRegularExpression::MultilineOption);
    static const QRegularExpression fadedOpacity(QStringLiteral(R"(^\s*opacity\s*:\s*0?\.\d+\s*$)"),
                                                 QRegularExpression::MultilineOption);
    const QHash<QString, QStringList> sizes = fontSizeProperties(root);
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.mjs")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (isFixed(relative, QString()))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString plain = withoutComments(text);
        const QString statements = statementsOf(plain);
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QStringList plainLines = plain.split(QLatin1Char('\n'));
        if (relative.endsWith(QLatin1String(".qml")))
            found << ownSizesByName(relative, text, sizes);
        const QStringList aliases = colourAliases(plain);
        // Qt.rgba(textColor.r, …) or Qt.alpha(root.textColor, …) for any of them.
        const QRegularExpression aliasTint(aliases.isEmpty()
                                               ? QStringLiteral("(?!)")
                                               : QStringLiteral(R"(%1\s*(?!ThemeColors\.)(?:\w+\.)*(?:%2)\b)")
                                                     .arg(colourCall, aliases.join(QLatin1Char('|'))));
        const auto lineOf = [&plain](qsizetype offset) { return int(plain.left(offset).count(QLatin1Char('\n'))); };
        const auto report = [&](int line, const QString& what) {
            const QString where = QStringLiteral("%1:%2: ").arg(relative).arg(line + 1);
            if (!isFixed(relative, lines.value(line)) && !found.contains(where + what))
                found << where + what;
        };
        QSet<int> tinted;
        for (const QRegularExpression* rule : {&textTint, &aliasTint, &anyTint, &tintHelper})
            for (auto it = rule->globalMatch(plain); it.hasNext();) {
                const int line = lineOf(it.next().capturedStart());
                tinted << line;
                report(line, QStringLiteral("a tint of its own (ThemeColors' roles by kind and state)"));
            }
        for (auto it = literalAlpha.globalMatch(plain); it.hasNext();)
            if (const int line = lineOf(it.next().capturedStart()); !tinted.contains(line))
                report(line, QStringLiteral("a see-through colour of its own (ThemeColors' roles)"));
        QStringList named;
        for (auto it = ownNamed.globalMatch(statements); it.hasNext();)
            named << it.next().captured(1);
        const QRegularExpression namedForState(
            named.isEmpty() ? QStringLiteral("(?!)")
                            : QStringLiteral(R"(%1[^;\n{}]*\?[^;\n{}]*(?<![\w])(?:\w+\.)*(?:%2)\b(?!\s*\())")
                                  .arg(state, named.join(QLatin1Char('|'))));
        for (const QRegularExpression* rule : {&stateColour, &stateName, &namedForState})
            for (auto it = rule->globalMatch(statements); it.hasNext();)
                report(lineOf(it.next().capturedStart()),
                       QStringLiteral("a colour of its own for a state (ThemeColors' roles by kind and state)"));
        for (auto it = rolesColour.globalMatch(plain); it.hasNext();)
            report(lineOf(it.next().capturedStart()),
                   QStringLiteral("a colour that a role gives, written out (ThemeColors' roles)"));
        for (auto it = helper.globalMatch(plain); it.hasNext();) {
            const QRegularExpressionMatch function = it.next();
            QStringList parameters;
            for (const QString& parameter : function.captured(1).split(QLatin1Char(',')))
                if (!parameter.trimmed().isEmpty())
                    parameters << QRegularExpression::escape(parameter.trimmed());
            if (parameters.isEmpty())
                continue;
            int depth = 1;
            qsizetype end = function.capturedEnd();
            for (; end < plain.size() && depth > 0; ++end)
                depth += plain.at(end) == QLatin1Char('{') ? 1 : plain.at(end) == QLatin1Char('}') ? -1 : 0;
            const QRegularExpression tintsParameter(
                QStringLiteral(R"(%1\s*(?:%2)\b)").arg(colourCall, parameters.join(QLatin1Char('|'))));
            if (tintsParameter.match(plain.mid(function.capturedEnd(), end - function.capturedEnd())).hasMatch())
                report(lineOf(function.capturedStart()),
                       QStringLiteral("a tint of its own (ThemeColors' roles by kind and state)"));
        }
        for (auto it = fadedBlock.globalMatch(plain); it.hasNext();) {
            const QRegularExpressionMatch block = it.next();
            // The block's own bindings, up to its closing brace (the blocks
            // inside it left out), and the whole of it.
            QString own;
            QString whole;
            int depth = 1;
            for (qsizetype i = block.capturedEnd(); i < plain.size() && depth > 0; ++i) {
                const QChar c = plain.at(i);
                depth += c == QLatin1Char('{') ? 1 : c == QLatin1Char('}') ? -1 : 0;
                const QChar kept = c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')
                                       ? QChar(QLatin1Char('\n'))
                                       : c;
                whole += kept;
                if (depth == 1 && c != QLatin1Char('}'))
                    own += kept;
            }
            if (fadedOpacity.match(own).hasMatch() && fadedColour.match(whole).hasMatch())
                report(lineOf(block.capturedStart()),
                       QStringLiteral("a themed colour faded by an opacity of its own (ThemeColors' roles)"));
        }
        for (int number = 0; number < lines.size(); ++number) {
            const QString& line = plainLines.at(number);
            if (line.trimmed().isEmpty())
                continue;
            const QRegularExpressionMatch size = sizeBinding.match(line);
            if (appFont.match(line).hasMatch() || scaleOffset.match(line).hasMatch()
                || (size.hasMatch()
                    && (sizeNumber.match(size.captured(1)).hasMatch()
                        || fontOffset.match(size.captured(1)).hasMatch())))
                report(number, QStringLiteral("a font size of its own (ThemeColors' type scale)"));
        }
    }
    found.sort();
    return found;
}

// A QML text with its comments and the insides of its strings blanked out,
// lines and columns kept where they were.
QString withoutCommentsOrStrings(const QString& text)
{
    QString plain = text;
    const qsizetype n = text.size();
    const auto blank = [&plain](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (plain.at(k) != QLatin1Char('\n'))
                plain[k] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (text.mid(i, 2) == QLatin1String("//")) {
            qsizetype j = text.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            blank(i, j);
            i = j;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            qsizetype j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n && text.at(j) != c)
                j += text.at(j) == QLatin1Char('\\') ? 2 : 1;
            j = std::min(j, n);
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return plain;
}

// One block of a QML file: an object (its type's name as written), or a
// block of script or of grouped properties (no type).
struct QmlBlock
{
    QString type;
    QString id;
    QString component; // the inline component it defines, if any
    QString defaultAliasTo; // the id a default property alias of this object reaches into
    int parent = -1; // the nearest enclosing object, -1 at the top
    int line = 0;
};

QList<QmlBlock> qmlBlocksOf(const QString& text)
{
    static const QRegularExpression piece(
        QStringLiteral(R"(\bid\s*:\s*(\w+)|\bdefault\s+property\s+alias\s+\w+\s*:\s*(\w+)\s*\.\s*(?:data|children)\b)"
                       R"(|(?:\bcomponent\s+(\w+)\s*:\s*)?([A-Za-z_][\w.]*)?\s*\{|\})"));
    const QString plain = withoutCommentsOrStrings(text);
    QList<QmlBlock> blocks;
    QList<int> open; // every block open here, objects or not
    qsizetype counted = 0; // the lines are counted up to here
    int line = 1;
    const auto innermostObject = [&blocks, &open]() {
        for (qsizetype k = open.size() - 1; k >= 0; --k)
            if (open.at(k) >= 0 && !blocks.at(open.at(k)).type.isEmpty())
                return open.at(k);
        return -1;
    };
    for (const QRegularExpressionMatch& m : piece.globalMatch(plain)) {
        if (m.captured(0) == QLatin1String("}")) {
            if (!open.isEmpty())
                open.removeLast();
        } else if (!m.captured(1).isEmpty() || !m.captured(2).isEmpty()) {
            const int owner = open.isEmpty() ? -1 : open.last();
            if (owner >= 0 && !blocks.at(owner).type.isEmpty()) {
                if (!m.captured(1).isEmpty())
                    blocks[owner].id = m.captured(1);
                else
                    blocks[owner].defaultAliasTo = m.captured(2);
            }
        } else {
            const QString name = m.captured(4);
            const bool isObject = !name.isEmpty() && name.section(QLatin1Char('.'), -1).at(0).isUpper();
            QmlBlock block;
            block.type = isObject ? name : QString();
            block.component = m.captured(3);
            block.parent = innermostObject();
            line += int(QStringView(plain).mid(counted, m.capturedStart(0) - counted).count(QLatin1Char('\n')));
            counted = m.capturedStart(0);
            block.line = line;
            blocks.append(block);
            open.append(int(blocks.size() - 1));
        }
    }
    return blocks;
}

// A Repeater's rows go to the object it stands in; in a RowLayout, a
// ColumnLayout or a GridLayout, or in a type whose own children or default
// property are one, they are that layout's items. This Qt's layouts keep a
// row the Repeater dropped until their next polish, and a new width before it
// arranges the row after it has gone: rows a Repeater makes stand in
// positioners (Row, Column, Grid, Flow).
QStringList repeatersInLayouts(const QString& root)
{
    struct File
    {
        QString relative;
        QList<QmlBlock> blocks;
    };
    QList<File> files;
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append({QDir(root).relativeFilePath(path), qmlBlocksOf(readText(path))});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.relative < b.relative; });

    // The module's own types (a file's, an inline component's) whose children
    // land in a layout, found until no more are.
    QSet<QString> layouts{QStringLiteral("RowLayout"), QStringLiteral("ColumnLayout"), QStringLiteral("GridLayout")};
    const auto isLayout = [&layouts](const QString& type) {
        return !type.isEmpty() && layouts.contains(type.section(QLatin1Char('.'), -1));
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (const File& file : std::as_const(files)) {
            const QString own = QFileInfo(file.relative).completeBaseName();
            for (qsizetype b = 0; b < file.blocks.size(); ++b) {
                const QmlBlock& block = file.blocks.at(b);
                const bool defines = !block.component.isEmpty() || (b == 0 && !block.type.isEmpty());
                const QString name = block.component.isEmpty() ? own : block.component;
                if (!defines || layouts.contains(name))
                    continue;
                bool intoLayout = isLayout(block.type);
                if (!block.defaultAliasTo.isEmpty()) {
                    intoLayout = false;
                    for (const QmlBlock& target : file.blocks)
                        if (target.id == block.defaultAliasTo)
                            intoLayout = isLayout(target.type);
                }
                if (intoLayout) {
                    layouts.insert(name);
                    grew = true;
                }
            }
        }
    }

    QStringList found;
    for (const File& file : std::as_const(files)) {
        for (const QmlBlock& block : file.blocks) {
            if (block.type.section(QLatin1Char('.'), -1) != QLatin1String("Repeater") || block.parent < 0)
                continue;
            const QString in = file.blocks.at(block.parent).type;
            if (isLayout(in))
                found << QStringLiteral("%1:%2: a Repeater straight in %3: its rows belong in a positioner "
                                        "(Row, Column, Grid, Flow), as this Qt's layouts arrange a dropped row "
                                        "after it has gone when a new width comes before their next polish")
                             .arg(file.relative)
                             .arg(block.line)
                             .arg(in);
        }
    }
    return found;
}

} // namespace

class TestQmlTies : public QObject
{
    Q_OBJECT

private slots:
    void theModuleReadsWhole()
    {
        const Module module = readModule(moduleRoot());
        QVERIFY2(module.problems.isEmpty(), qPrintable(module.problems.join(QLatin1Char('\n'))));
        QVERIFY(module.folders.contains(QStringLiteral("shell")));
        QVERIFY(module.folders.contains(QStringLiteral("controls")));
        for (const QString& folder : kScreenParts.keys())
            QVERIFY2(module.folders.contains(folder), qPrintable(folder));
        for (const QStringList& parts : kScreenParts)
            for (const QString& part : parts)
                QVERIFY2(module.folders.contains(part), qPrintable(part));
    }

    // One row per use of another folder's type; a row fails when the tie runs
    // against the layers.
    void tiesRunOneWay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typeFolder");
        QTest::addColumn<QString>("definingFile");
        const Module module = readModule(moduleRoot());
        for (const Tie& tie : tiesOf(moduleRoot(), module))
            QTest::addRow("%s uses %s of %s/", qPrintable(tie.file), qPrintable(tie.type), qPrintable(tie.typeFolder))
                << tie.file << tie.type << tie.typeFolder << module.definingFile.value(tie.type);
    }
    void tiesRunOneWay()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QFETCH(QString, typeFolder);
        QFETCH(QString, definingFile);
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        QVERIFY2(mayUse(folder, typeFolder),
                 qPrintable(QStringLiteral("%1 uses %2 of %3: the shell uses the screens, a screen controls/ and the "
                                           "folders it holds, controls/ nothing above it; a piece that several "
                                           "screens use belongs in controls/")
                                .arg(file, type, definingFile)));
    }

    // One row per C++ include or link of another folder; a row fails when the
    // tie runs against the layers or links what the folder does not use.
    void cppTiesRunOneWay_data()
    {
        QTest::addColumn<QString>("problem");
        const Module module = readModule(moduleRoot());
        const QList<CppTie> ties = cppTiesOf(moduleRoot(), module);
        for (const CppTie& tie : ties)
            QTest::addRow("%s %s %s", qPrintable(tie.file), tie.isLink ? "links" : "includes", qPrintable(tie.what))
                << cppTieProblem(tie, ties);
    }
    void cppTiesRunOneWay()
    {
        QFETCH(QString, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The C++ reader and its rules on a made-up module: includes and links
    // each way, and what only looks like one.
    void cppReaderFindsEveryTie_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // "<other folder> <what>", or empty
        QTest::addColumn<QString>("problem"); // a part of the problem's text, or empty
        const QString cmake = QStringLiteral("CMakeLists.txt");
        QTest::newRow("sibling's header") << "page.cpp"
                                          << "#include \"ridudegui/training/graph.h\"\n"
                                          << "training ridudegui/training/graph.h"
                                          << "a screen controls/ and the folders it holds";
        QTest::newRow("in a header, spaced") << "page.h"
                                             << "#  include <ridudegui/training/graph.h>\n"
                                             << "training ridudegui/training/graph.h"
                                             << "a screen controls/ and the folders it holds";
        QTest::newRow("controls' header") << "page.cpp"
                                          << "#include \"ridudegui/controls/button.h\"\n"
                                          << "controls ridudegui/controls/button.h" << QString();
        QTest::newRow("own header") << "page.cpp"
                                    << "#include \"ridudegui/home/card.h\"\n"
                                    << QString() << QString();
        QTest::newRow("commented out") << "page.cpp"
                                       << "// #include \"ridudegui/training/graph.h\"\n"
                                       << QString() << QString();
        QTest::newRow("another area") << "page.cpp"
                                      << "#include \"model/training/graph.h\"\n"
                                      << QString() << QString();
        QTest::newRow("sibling's library") << cmake
                                           << "velomira_add_library(ridudegui_home\n    SOURCES page.cpp\n"
                                              "    PRIVATE_LIBS velomira_ridudegui_training velomira_util)\n"
                                           << "training velomira_ridudegui_training"
                                           << "a screen controls/ and the folders it holds";
        QTest::newRow("linked later") << cmake
                                      << "target_link_libraries(velomira_ridudegui_home PRIVATE\n"
                                         "    velomira_ridudegui_training)\n"
                                      << "training velomira_ridudegui_training"
                                      << "a screen controls/ and the folders it holds";
        QTest::newRow("the module") << cmake
                                    << "velomira_add_library(ridudegui_home SOURCES page.cpp LIBS velomira_ridudegui)\n"
                                    << "shell velomira_ridudegui"
                                    << "a screen controls/ and the folders it holds";
        QTest::newRow("controls, unused") << cmake
                                          << "velomira_add_library(ridudegui_home SOURCES page.cpp\n"
                                             "    LIBS velomira_ridudegui_controls)\n"
                                          << "controls velomira_ridudegui_controls"
                                          << "no source of home/ includes a header of controls/";
        QTest::newRow("commented link") << cmake
                                        << "velomira_add_library(ridudegui_home SOURCES page.cpp\n"
                                           "    LIBS velomira_util) # velomira_ridudegui_training\n"
                                        << QString() << QString();
    }
    void cppReaderFindsEveryTie()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(QString, problem);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.path();
        writeFile(path + QStringLiteral("/CMakeLists.txt"),
                  QStringLiteral("set(velomira_screen_folders controls shell home training)\n"));
        for (const char* folder : {"controls", "shell", "home", "training"})
            writeFile(QStringLiteral("%1/%2/CMakeLists.txt").arg(path, QLatin1String(folder)), QString());
        writeFile(path + QStringLiteral("/training/graph.h"), QString());
        writeFile(path + QStringLiteral("/home/card.h"), QString());
        writeFile(QStringLiteral("%1/home/%2").arg(path, file), text);

        const Module module = readModule(path);
        QVERIFY2(module.problems.isEmpty(), qPrintable(module.problems.join(QLatin1Char('\n'))));
        const QList<CppTie> ties = cppTiesOf(path, module);
        QStringList seen;
        for (const CppTie& tie : ties) {
            QCOMPARE(tie.file, QStringLiteral("home/") + file);
            QCOMPARE(tie.isLink, file == QLatin1String("CMakeLists.txt"));
            seen.append(tie.otherFolder + QLatin1Char(' ') + tie.what);
        }
        QCOMPARE(seen, found.isEmpty() ? QStringList() : QStringList{found});
        if (ties.isEmpty())
            return;
        const QString said = cppTieProblem(ties.first(), ties);
        if (problem.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(problem), qPrintable(said));
    }

    // A link is used when any source of the folder includes a header of the
    // linked folder.
    void linkUsedByAnInclude()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.path();
        writeFile(path + QStringLiteral("/CMakeLists.txt"),
                  QStringLiteral("set(velomira_screen_folders controls home)\n"));
        writeFile(path + QStringLiteral("/controls/CMakeLists.txt"), QString());
        writeFile(
            path + QStringLiteral("/home/CMakeLists.txt"),
            QStringLiteral("velomira_add_library(ridudegui_home SOURCES page.cpp LIBS velomira_ridudegui_controls)\n"));
        writeFile(path + QStringLiteral("/home/page.cpp"),
                  QStringLiteral("#include \"ridudegui/controls/button.h\"\n"));
        const Module module = readModule(path);
        const QList<CppTie> ties = cppTiesOf(path, module);
        QCOMPARE(ties.size(), 2);
        for (const CppTie& tie : ties)
            QVERIFY2(cppTieProblem(tie, ties).isEmpty(), qPrintable(cppTieProblem(tie, ties)));
    }

    // The reader on a made-up module: each way a file can name another
    // folder's type, and what only looks like one.
    void readerFindsEveryUse_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("found");
        QTest::newRow("object") << QStringLiteral("Item { Graph {} }") << QStringLiteral("Graph");
        QTest::newRow("property type") << QStringLiteral("Item { property Graph g }") << QStringLiteral("Graph");
        QTest::newRow("singleton") << QStringLiteral("Item { width: Graph.size }") << QStringLiteral("Graph");
        QTest::newRow("type of a header") << QStringLiteral("Item { Tile {} }") << QStringLiteral("Tile");
        QTest::newRow("class of a header")
            << QStringLiteral("Item { property var t: TileKeys }") << QStringLiteral("TileKeys");
        QTest::newRow("script import") << QStringLiteral("import \"Shape.js\" as S\nItem {}")
                                       << QStringLiteral("Shape.js");
        QTest::newRow("loader source") << QStringLiteral("Loader { source: \"Graph.qml\" }") << QStringLiteral("Graph");
        QTest::newRow("own type") << QStringLiteral("Item { Card {} }") << QString();
        QTest::newRow("a member of that name") << QStringLiteral("Item { width: model.Graph }") << QString();
        QTest::newRow("line comment") << QStringLiteral("Item { // Graph {}\n}") << QString();
        QTest::newRow("block comment") << QStringLiteral("Item { /* Graph {} */ }") << QString();
        QTest::newRow("text") << QStringLiteral("Text { text: \"Graph\" }") << QString();
        QTest::newRow("after an address")
            << QStringLiteral("Item { property url u: \"https://a.example/\"; Graph {} }") << QStringLiteral("Graph");
        QTest::newRow("after a regular expression")
            << QStringLiteral("Item { property bool b: /\"[^\"]*/.test(x); Graph {} }") << QStringLiteral("Graph");
        QTest::newRow("another type's name") << QStringLiteral("Item { GraphPaper {} }") << QString();
    }
    void readerFindsEveryUse()
    {
        QFETCH(QString, page);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.path();
        writeFile(path + QStringLiteral("/CMakeLists.txt"),
                  QStringLiteral("set(velomira_screen_folders\n    controls shell home training) # the folders\n"));
        writeFile(path + QStringLiteral("/controls/CMakeLists.txt"), QStringLiteral("velomira_add_qml(Button.qml)\n"));
        writeFile(path + QStringLiteral("/controls/Button.qml"), QStringLiteral("Item {}"));
        writeFile(path + QStringLiteral("/shell/CMakeLists.txt"), QStringLiteral("velomira_add_qml(Shell.qml)\n"));
        writeFile(path + QStringLiteral("/shell/Shell.qml"), QStringLiteral("Item { Page {} }"));
        writeFile(path + QStringLiteral("/home/CMakeLists.txt"),
                  QStringLiteral(
                      "# velomira_add_qml(Old.qml)\nvelomira_add_qml(\n    Page.qml Card.qml URL_PREFIX home/)\n"));
        writeFile(path + QStringLiteral("/home/Page.qml"), page);
        writeFile(path + QStringLiteral("/home/Card.qml"), QStringLiteral("Button {}"));
        writeFile(path + QStringLiteral("/training/CMakeLists.txt"),
                  QStringLiteral("velomira_add_qml(Graph.qml Shape.js)\n"));
        writeFile(path + QStringLiteral("/training/Graph.qml"), QStringLiteral("Item {}"));
        writeFile(path + QStringLiteral("/training/Shape.js"), QStringLiteral("function f() {}"));
        writeFile(path + QStringLiteral("/training/tile.h"),
                  QStringLiteral("class Tile;\nclass TileItem : public QQuickItem\n{\n    Q_OBJECT\n"
                                 "    QML_NAMED_ELEMENT(Tile)\n};\n\nclass TileKeys final : public QObject\n{\n"
                                 "    Q_OBJECT\n    QML_ELEMENT\n};\n"));

        const Module module = readModule(path);
        QVERIFY2(module.problems.isEmpty(), qPrintable(module.problems.join(QLatin1Char('\n'))));
        QCOMPARE(module.files.value(QStringLiteral("home")), (QStringList{"Page.qml", "Card.qml"}));
        QStringList ties;
        for (const Tie& tie : tiesOf(path, module))
            ties.append(QStringLiteral("%1 %2 %3").arg(tie.file, tie.type, tie.typeFolder));
        QStringList expected{QStringLiteral("shell/Shell.qml Page home"),
                             QStringLiteral("home/Card.qml Button controls")};
        if (!found.isEmpty())
            expected.insert(1, QStringLiteral("home/Page.qml %1 training").arg(found));
        QCOMPARE(ties, expected);
    }

    // Pages read the theme's tints and type scale; only controls/ makes them.
    void pagesTakeTheThemesTintsAndSizes()
    {
        const QStringList found = ownStyles(moduleRoot());
        // One line each: the failure's own message is cut short.
        for (const QString& place : found)
            qWarning("%s", qPrintable(place));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
    void ownStylesAreFound_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("found");
        QTest::newRow("tint block") << "home/Page.qml"
                                    << "readonly property color hairline: Qt.rgba(pal.windowText.r, pal.windowText.g, "
                                       "pal.windowText.b, 0.10)"
                                    << true;
        QTest::newRow("alpha of the text") << "catalog/Bar.qml"
                                           << "color: Qt.alpha(palette.windowText, 0.12)" << true;
        QTest::newRow("a page's ink()") << "training/Page.qml"
                                        << "function ink(alpha) { return Qt.rgba(p.r, p.g, p.b, alpha) }" << true;
        QTest::newRow("font offset") << "home/Page.qml"
                                     << "font.pointSize: Qt.application.font.pointSize + 2" << true;
        QTest::newRow("font alias") << "home/Page.qml"
                                    << "readonly property real basePt: Qt.application.font.pointSize" << true;
        QTest::newRow("theme tokens") << "home/Page.qml"
                                      << "color: ThemeColors.surface; font.pointSize: ThemeColors.fontSmall" << false;
        QTest::newRow("a comment") << "home/Page.qml"
                                   << "// was Qt.application.font.pointSize + 2" << false;
        QTest::newRow("tint through an alias") << "ridestart/Dialog.qml"
                                               << "readonly property color textColor: pal.windowText\n"
                                                  "    readonly property color line: Qt.rgba(textColor.r, "
                                                  "textColor.g, textColor.b, 0.10)"
                                               << true;
        QTest::newRow("tint through another item's alias") << "training/Plan.qml"
                                                           << "readonly property color ink: pal.windowText\n"
                                                              "    color: Qt.rgba(week.v.ink.r, week.v.ink.g, "
                                                              "week.v.ink.b, 0.3)"
                                                           << true;
        QTest::newRow("alpha through an alias") << "ridestart/Dialog.qml"
                                                << "property color textColor: root.palette.windowText\n"
                                                   "    color: Qt.alpha(root.textColor, 0.07)"
                                                << true;
        QTest::newRow("tint of the theme's ink, unpacked") << "home/Page.qml"
                                                           << "color: Qt.rgba(ThemeColors.ink.r, ThemeColors.ink.g, "
                                                              "ThemeColors.ink.b, 0.2)"
                                                           << true;
        QTest::newRow("the alias itself, used whole") << "ridestart/Dialog.qml"
                                                      << "readonly property color textColor: pal.windowText\n"
                                                         "    color: textColor"
                                                      << false;
        QTest::newRow("a colour that is not the text's") << "training/Page.qml"
                                                         << "readonly property color tint: card.categoryColor\n"
                                                            "    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)"
                                                         << false;
        // Every folder, controls/ among them: every tint and size.
        QTest::newRow("controls tint the text") << "controls/Button.qml"
                                                << "color: Qt.alpha(palette.windowText, 0.12)" << true;
        QTest::newRow("accent tint") << "controls/Chip.qml"
                                     << "color: Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.16)"
                                     << true;
        QTest::newRow("accent alpha") << "newscreen/Page.qml"
                                      << "readonly property color accentSoft: Qt.alpha(palette.highlight, 0.16)"
                                      << true;
        QTest::newRow("accent lightened") << "newscreen/Page.qml"
                                          << "color: hovered ? Qt.lighter(pal.highlight, 1.08) : pal.highlight" << true;
        QTest::newRow("window tinted") << "controls/Menu.qml"
                                       << "color: Qt.tint(menuPal.window, ThemeColors.rowHover)" << true;
        QTest::newRow("the theme's ink, alpha") << "newscreen/Page.qml"
                                                << "color: Qt.alpha(ThemeColors.ink, 0.06)" << true;
        QTest::newRow("a theme role darkened") << "controls/Button.qml"
                                               << "color: Qt.darker(ThemeColors.surface2, 1.1)" << true;
        QTest::newRow("accent through an alias") << "newscreen/Page.qml"
                                                 << "readonly property color accent: root.palette.highlight\n"
                                                    "    border.color: Qt.alpha(accent, 0.5)"
                                                 << true;
        QTest::newRow("a theme role through an alias") << "controls/Row.qml"
                                                       << "property color line: ThemeColors.hairline // the rule\n"
                                                          "    color: Qt.rgba(line.r, line.g, line.b, 0.5)"
                                                       << true;
        QTest::newRow("a tint helper") << "newscreen/Rail.qml"
                                       << "function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }" << true;
        QTest::newRow("literal see-through colour") << "newscreen/Page.qml"
                                                    << "color: Qt.rgba(1, 1, 1, 0.85)" << true;
        QTest::newRow("literal see-through, by parts") << "controls/Row.qml"
                                                       << "color: Qt.rgba(50 / 255, 139 / 255, 1, 0.5)" << true;
        QTest::newRow("literal see-through, in hex") << "controls/Row.qml"
                                                     << "color: item.enabled ? \"white\" : \"#80FFFFFF\"" << true;
        QTest::newRow("size in pixels") << "newscreen/Page.qml"
                                        << "font.pixelSize: 11" << true;
        QTest::newRow("size in points, chosen") << "controls/Dialog.qml"
                                                << "font.pointSize: type === 3 ? 20 : 16" << true;
        QTest::newRow("offset of another text's font") << "newscreen/Page.qml"
                                                       << "font.pointSize: listSide.font.pointSize + 3" << true;
        QTest::newRow("offset of a drawn size") << "newscreen/Page.qml"
                                                << "font.pixelSize: title.fontInfo.pixelSize + 4" << true;
        QTest::newRow("application font, in controls") << "controls/GroupBox.qml"
                                                       << "font.pointSize: Qt.application.font.pointSize + 1.5" << true;
        QTest::newRow("roles") << "controls/Button.qml"
                               << "color: pressed ? ThemeColors.buttonPressed : hovered ? ThemeColors.surface3 : "
                                  "ThemeColors.surface2"
                               << false;
        QTest::newRow("opaque literal colour") << "controls/Graph.qml"
                                               << "case 0: return Qt.rgba(50 / 255, 139 / 255, 1, 1)" << false;
        QTest::newRow("opaque, written 1.0") << "controls/Graph.qml"
                                             << "readonly property color hue: Qt.rgba(0.20, 0.55, 0.90, 1.0)" << false;
        QTest::newRow("a fixed colour darkened") << "newscreen/Page.qml"
                                                 << "ink: Qt.darker(ThemeColors.successFill, 1.15)" << false;
        QTest::newRow("a fixed colour's wash") << "challenges/View.qml"
                                               << "readonly property color green: ThemeColors.success\n"
                                                  "    color: Qt.alpha(green, 0.22)"
                                               << false;
        QTest::newRow("a caller's colour tinted") << "controls/Flag.qml"
                                                  << "color: Qt.rgba(button.offColor.r, button.offColor.g, "
                                                     "button.offColor.b, 0.62)"
                                                  << false;
        QTest::newRow("a size of the scale") << "controls/Row.qml"
                                             << "font.pointSize: ThemeColors.fontSmall" << false;
        QTest::newRow("a size scaled from the caller's") << "controls/Mark.qml"
                                                         << "font.pixelSize: Math.max(1, size * guiScale)" << false;
        QTest::newRow("a copy of another text's size") << "controls/Segmented.qml"
                                                       << "font.pointSize: probe.font.pointSize" << false;
        QTest::newRow("a fixed value where it is fixed")
            << "controls/DarkMenuItem.qml"
            << "color: item.enabled ? \"#FFFFFF\" : \"#80FFFFFF\"" << false;
        QTest::newRow("the fixed value elsewhere") << "controls/LightMenuItem.qml"
                                                   << "color: item.enabled ? \"#FFFFFF\" : \"#80FFFFFF\"" << true;
        // What a line-by-line reading let pass.
        QTest::newRow("tint through a chosen alias")
            << "setup/Note.qml"
            << "readonly property color tone: failed ? ThemeColors.successText\n"
               "                                      : pal.windowText\n"
               "    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)"
            << true;
        QTest::newRow("a step of the scale, offset") << "home/Page.qml"
                                                     << "font.pointSize: ThemeColors.fontBody + 1" << true;
        QTest::newRow("a step of the scale, scaled") << "home/Page.qml"
                                                     << "font.pointSize: ThemeColors.fontBody * 1.2" << true;
        QTest::newRow("a text faded by an opacity") << "ridestart/List.qml"
                                                    << "Label {\n        text: \"None yet\"\n"
                                                       "        color: pal.windowText\n        opacity: 0.7\n    }"
                                                    << true;
        QTest::newRow("a ground faded by an opacity")
            << "setup/Terms.qml"
            << "Rectangle { radius: 14; color: pal.windowText; opacity: 0.045 }" << true;
        QTest::newRow("Qt.rgba over two lines") << "settings/Pane.qml"
                                                << "color: Qt.rgba(\n        pal.windowText.r, pal.windowText.g, "
                                                   "pal.windowText.b, 0.1)"
                                                << true;
        QTest::newRow("the text's hue, by Qt.hsla")
            << "training/Page.qml"
            << "color: Qt.hsla(pal.windowText.hslHue, 0, pal.windowText.hslLightness, 0.1)" << true;
        QTest::newRow("a tint helper over several lines") << "newscreen/Rail.qml"
                                                          << "function wash(c, a) {\n"
                                                             "        return Qt.rgba(c.r, c.g, c.b, a)\n    }"
                                                          << true;
        QTest::newRow("a tint helper in a script")
            << "newscreen/colours.js"
            << "function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }" << true;
        QTest::newRow("a size in a state's nested block")
            << "catalog/Page.qml"
            << "Figure {\n        id: f\n        states: State {\n"
               "            PropertyChanges { target: f; valueSize: 9 }\n        }\n    }"
            << true;
        QTest::newRow("a page's own hover colour") << "catalog/Choice.qml"
                                                   << "color: hovered ? \"#e8e8e8\" : \"transparent\"" << true;
        // Shapes a statement-by-statement reading let pass.
        QTest::newRow("a hover colour under a name")
            << "challenges/Colors.qml"
            << "readonly property color doneRowHover: dark ? Qt.alpha(green, 0.32) : \"#c0dfcf\"" << true;
        QTest::newRow("a colour chosen by hover under a name")
            << "challenges/Row.qml"
            << "readonly property color shade: \"#f2f2f2\"\n    color: rowHover.hovered ? shade : \"transparent\""
            << true;
        QTest::newRow("a hover tint of the page's own hue")
            << "details/Queue.qml"
            << "readonly property color hue: Qt.rgba(0.20, 0.55, 0.90, 1.0)\n"
               "    color: Qt.rgba(hue.r, hue.g, hue.b, rowHover.hovered ? 0.18 : 0.12)"
            << true;
        QTest::newRow("literal see-through, single-quoted") << "controls/Row.qml"
                                                            << "color: item.enabled ? 'white' : '#80FFFFFF'" << true;
        QTest::newRow("hovered split before its ?")
            << "catalog/Choice.qml"
            << "color: hovered\n           ? \"#e8e8e8\" : \"transparent\"" << true;
        QTest::newRow("a colour of its own for the focus")
            << "catalog/Field.qml"
            << "color: activeFocus ? \"#e8e8e8\" : \"transparent\"" << true;
        QTest::newRow("a named colour for a hover") << "catalog/Choice.qml"
                                                    << "color: hovered ? \"lightgrey\" : \"transparent\"" << true;
        QTest::newRow("an item's opacity over a text's colour")
            << "controls/Row.qml"
            << "Label {\n        id: label\n        InfoMark { color: label.color; opacity: 0.7 }\n    }" << true;
        QTest::newRow("a themed mark faded by an opacity")
            << "controls/Row.qml"
            << "InfoMark {\n        color: pal.windowText\n        opacity: 0.6\n    }" << true;
        QTest::newRow("an item faded over its text")
            << "home/Page.qml"
            << "Item {\n        opacity: 0.6\n        Text { text: \"x\"; color: pal.windowText }\n    }" << true;
        QTest::newRow("a size in a nested block") << "catalog/Page.qml"
                                                  << "Figure {\n        id: f\n        states: State {\n"
                                                     "            PropertyChanges { f.valueSize: 9 }\n        }\n    }"
                                                  << true;
        QTest::newRow("a size set by a handler")
            << "catalog/Page.qml"
            << "Text {\n        Component.onCompleted: { font.pointSize = 14 }\n    }" << true;
        QTest::newRow("a tint helper with a line before its return")
            << "newscreen/Rail.qml"
            << "function wash(c, a) {\n        const strength = a\n"
               "        return Qt.rgba(c.r, c.g, c.b, strength)\n    }"
            << true;
        QTest::newRow("a failure's colour of its own") << "settings/Pane.qml"
                                                       << "color: failed ? \"#D64541\" : ThemeColors.mutedText" << true;
        QTest::newRow("a failure's colour of its own, split")
            << "settings/Pane.qml"
            << "color: root.m.failed\n           ? \"#D64541\"\n           : pal.windowText" << true;
        QTest::newRow("white on a fill beside the theme's") << "controls/Button.qml"
                                                            << "color: coloured ? \"white\" : pal.windowText" << false;
        QTest::newRow("a state between roles") << "controls/Row.qml"
                                               << "color: hovered\n           ? ThemeColors.rowHover\n"
                                                  "           : \"transparent\""
                                               << false;
        QTest::newRow("a hover colour named, from the roles")
            << "controls/Button.qml"
            << "property color hoverColor: ThemeColors.surface3" << false;
        QTest::newRow("a text in the theme's role, shown in full")
            << "controls/Row.qml"
            << "InfoMark {\n        color: ThemeColors.mutedText\n        opacity: 1\n    }" << false;
        QTest::newRow("a helper that picks, not tints")
            << "training/Page.qml"
            << "function dotColor(s) {\n        if (s.done)\n            return ThemeColors.success\n"
               "        return ThemeColors.hairline\n    }"
            << false;
        QTest::newRow("an opaque hue at rest") << "challenges/Page.qml"
                                               << "readonly property color blue: \"#206bc4\"" << false;
        QTest::newRow("a fixed ground faded by an opacity")
            << "home/Page.qml"
            << "Rectangle { color: \"#1d273b\"; opacity: 0.5 }" << false;
    }
    void ownStylesAreFound()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(bool, found);
        QTemporaryDir root;
        // A type of the module that sizes its text by a property of its own.
        writeFile(root.filePath(QStringLiteral("controls/Figure.qml")),
                  QStringLiteral("Item {\n    id: figure\n    property real valueSize: ThemeColors.fontFigure\n"
                                 "    Text { font.pointSize: figure.valueSize }\n}\n"));
        writeFile(root.filePath(file), QStringLiteral("Item {\n    %1\n}\n").arg(line));
        const QStringList own = ownStyles(root.path());
        QVERIFY2(own.isEmpty() != found, qPrintable(own.join(QLatin1Char('\n'))));
    }

    // A size given in numbers to a property that a type sizes its texts by,
    // in the type's file or in a block of the type, under any component name.
    void sizesGivenByNameAreFound_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        const QString figure = QStringLiteral("Item {\n    id: figure\n    property real valueSize: %1\n"
                                              "    Text { font.pointSize: figure.valueSize }\n}\n");
        const QString themed = figure.arg(QStringLiteral("ThemeColors.fontFigure"));
        QTest::newRow("the type's own default") << figure.arg(QStringLiteral("11")) << QString() << true;
        QTest::newRow("the type's own, from the scale") << themed << QString() << false;
        QTest::newRow("given in a block") << themed << QStringLiteral("Figure {\n        valueSize: 9\n    }") << true;
        QTest::newRow("given on the block's line") << themed << QStringLiteral("Figure { valueSize: -1 }") << true;
        QTest::newRow("after another property")
            << themed << QStringLiteral("Figure { fill: true; valueSize: 6 }") << true;
        QTest::newRow("through a component")
            << themed << QStringLiteral("component Big: Figure {}\n    Big { valueSize: 9 }") << true;
        QTest::newRow("an offset of a drawn size")
            << themed << QStringLiteral("Figure { valueSize: label.fontInfo.pixelSize + 1 }") << true;
        QTest::newRow("from the scale") << themed << QStringLiteral("Figure { valueSize: ThemeColors.fontTitle }")
                                        << false;
        QTest::newRow("another type's property of that name")
            << themed << QStringLiteral("Rectangle { property real valueSize: 9 }") << false;
        QTest::newRow("a comment") << themed << QStringLiteral("Figure { // valueSize: 9\n    }") << false;
    }
    void sizesGivenByNameAreFound()
    {
        QFETCH(QString, figure);
        QFETCH(QString, page);
        QFETCH(bool, found);
        QTemporaryDir root;
        writeFile(root.filePath(QStringLiteral("controls/Figure.qml")), figure);
        if (!page.isEmpty())
            writeFile(root.filePath(QStringLiteral("catalog/Page.qml")),
                      QStringLiteral("Item {\n    %1\n}\n").arg(page));
        const QStringList own = ownStyles(root.path());
        QVERIFY2(own.isEmpty() != found, qPrintable(own.join(QLatin1Char('\n'))));
    }

    // No Repeater of the module stands straight in a layout.
    void repeatersStandInPositioners()
    {
        const QStringList found = repeatersInLayouts(moduleRoot());
        // One line each: a failure's own message would be cut short.
        for (const QString& line : found)
            qWarning().noquote() << line;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 Repeaters straight in a layout").arg(found.size())));
    }
    // The rule on a made-up module: a Repeater in each kind of layout, in a
    // type whose children or default property land in one, and in the forms
    // a layout cannot reach into.
    void repeatersInLayoutsAreFound_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("found"); // the type named as the Repeater's place, or empty
        const QString rows = QStringLiteral("Repeater { model: page.rows; Label { required property var modelData } }");
        QTest::newRow("in a ColumnLayout") << QStringLiteral("ColumnLayout {\n    %1\n}").arg(rows) << "ColumnLayout";
        QTest::newRow("in a RowLayout, beside a label")
            << QStringLiteral("RowLayout {\n    Label { text: \"}\" }\n    %1\n}").arg(rows) << "RowLayout";
        QTest::newRow("in a GridLayout, qualified")
            << QStringLiteral("Layouts.GridLayout {\n    columns: 2\n    %1\n}").arg(rows) << "Layouts.GridLayout";
        QTest::newRow("in a layout given as a property")
            << QStringLiteral("GroupBox {\n    contentItem: ColumnLayout {\n        %1\n    }\n}").arg(rows)
            << "ColumnLayout";
        QTest::newRow("in a type whose default property is a layout's")
            << QStringLiteral("Card {\n    %1\n}").arg(rows) << "Card";
        QTest::newRow("in a type that is a layout") << QStringLiteral("Stack {\n    %1\n}").arg(rows) << "Stack";
        QTest::newRow("in an inline component that is a layout")
            << QStringLiteral(
                   "Item {\n    component Rows: ColumnLayout { spacing: 2 }\n    Rows {\n        %1\n    }\n}")
                   .arg(rows)
            << "Rows";
        QTest::newRow("in a type that holds a layout's type")
            << QStringLiteral("Frame {\n    %1\n}").arg(rows) << "Frame";
        QTest::newRow("in a Column in a layout")
            << QStringLiteral("ColumnLayout {\n    Column {\n        Layout.fillWidth: true\n        %1\n    }\n}")
                   .arg(rows)
            << QString();
        QTest::newRow("in a Flow") << QStringLiteral("Flow {\n    %1\n}").arg(rows) << QString();
        QTest::newRow("in an item in a layout")
            << QStringLiteral("RowLayout {\n    Item {\n        Row { %1 }\n    }\n}").arg(rows) << QString();
        QTest::newRow("in a type whose default property is a positioner's")
            << QStringLiteral("Panel {\n    %1\n}").arg(rows) << QString();
        QTest::newRow("a delegate that is a layout")
            << QStringLiteral("Column {\n    Repeater {\n        model: 3\n        RowLayout { Label {} }\n    }\n}")
            << QString();
        QTest::newRow("in a comment") << QStringLiteral("ColumnLayout {\n    // %1\n}").arg(rows) << QString();
        QTest::newRow("in a string") << QStringLiteral("ColumnLayout {\n    Label { text: \"Repeater { }\" }\n}")
                                     << QString();
    }
    void repeatersInLayoutsAreFound()
    {
        QFETCH(QString, page);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath(QStringLiteral("controls/Card.qml")),
                  QStringLiteral("Rectangle {\n    default property alias content: body.data\n"
                                 "    ColumnLayout {\n        id: body\n        anchors.fill: parent\n    }\n}\n"));
        writeFile(root.filePath(QStringLiteral("controls/Stack.qml")),
                  QStringLiteral("ColumnLayout {\n    spacing: 4\n}\n"));
        writeFile(root.filePath(QStringLiteral("controls/Frame.qml")),
                  QStringLiteral("Item {\n    default property alias content: card.data\n    Card { id: card }\n}\n"));
        writeFile(root.filePath(QStringLiteral("controls/Panel.qml")),
                  QStringLiteral("ColumnLayout {\n    default property alias content: rows.children\n"
                                 "    Column {\n        id: rows\n    }\n}\n"));
        writeFile(root.filePath(QStringLiteral("home/Page.qml")), page + QLatin1Char('\n'));
        const QStringList said = repeatersInLayouts(root.path());
        if (found.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(QStringLiteral("home/Page.qml:")), qPrintable(said.first()));
            QVERIFY2(said.first().contains(QStringLiteral("straight in %1:").arg(found)), qPrintable(said.first()));
        }
    }

    void layers_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("shell to a screen") << "shell"
                                           << "home" << true;
        QTest::newRow("shell to a screen's part") << "shell"
                                                  << "hud" << true;
        QTest::newRow("screen to controls") << "home"
                                            << "controls" << true;
        QTest::newRow("screen to its part") << "ridescene"
                                            << "hud" << true;
        QTest::newRow("screen to a sibling") << "challenges"
                                             << "home" << false;
        QTest::newRow("part to its screen") << "hud"
                                            << "ridescene" << false;
        QTest::newRow("part to another part") << "panels"
                                              << "hud" << false;
        QTest::newRow("screen to another's part") << "home"
                                                  << "details" << false;
        QTest::newRow("screen to the shell") << "home"
                                             << "shell" << false;
        QTest::newRow("controls to a screen") << "controls"
                                              << "home" << false;
        QTest::newRow("controls to the shell") << "controls"
                                               << "shell" << false;
    }
    void layers()
    {
        QFETCH(QString, folder);
        QFETCH(QString, other);
        QFETCH(bool, allowed);
        QCOMPARE(mayUse(folder, other), allowed);
    }
};

QTEST_GUILESS_MAIN(TestQmlTies)
#include "tst_qmlties.moc"
