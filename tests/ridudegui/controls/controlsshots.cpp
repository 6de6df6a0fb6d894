// The shared controls and the message dialog in their states.
#include "ridudegui/controls/messagebox.h"
#include "screenshots/shotregistry.h"

#include <QObject>
#include <QQmlContext>
#include <QTextDocument>

#include <functional>

namespace {

// Builds the list of scenes for the shared controls and the message dialog, and registers it under
// "controls". Each State names a group, a state and a QML file, with a map of values where the
// scene needs them. Control scenes leave the last field empty, while message-dialog scenes fill it
// with a function made by messageBox. That function runs later, with a QML context and an owner,
// and puts a message box model into the context as "msgbox". Both message-dialog scene files
// therefore share one way of receiving their content.
QVariantList buttons(std::initializer_list<std::pair<const char*, bool>> list)
{
    QVariantList result;
    // Values follow position and start at 1, so the four-button warning gets Save 1, Discard 2,
    // Keep editing 3 and Cancel 4. Reordering a list changes the values its buttons carry.
    int value = 1;
    for (const auto& [text, isDefault] : list)
        result << QVariantMap{{"text", QString::fromUtf8(text)}, {"value", value++}, {"isDefault", isDefault}};
    return result;
}

// Makes no box itself: it packs the content into a function for the State's last field. In the
// calls below the icon numbers run from 0 to 4: 0 for none, 1 for information, 2 for warnings, 3
// for the critical box and 4 for questions.
std::function<void(QQmlContext*, QObject*)> messageBox(int icon, const QString& title, const QString& text,
                                                       const QString& info, const QVariantList& buttonList)
{
    // Captures by copy, which for the reference parameters means copies of the strings and the
    // button list themselves. The function outlives both this call and the locals of
    // controlsStates, so capturing by reference would leave it reading destroyed objects.
    return [=](QQmlContext* context, QObject* owner) {
        // One rich-text flag covers both strings: markup in either the text or the info turns it
        // on for the whole box. Qt::mightBeRichText looks at the first tag before any line break
        // and says yes only if it knows the element, so "<br>" or "<b>" counts and "<tags>" does
        // not.
        const velomira::ui::MessageBoxRequest request{velomira::ui::Icon(icon),
                                                      title,
                                                      text,
                                                      info,
                                                      Qt::mightBeRichText(text) || Qt::mightBeRichText(info),
                                                      buttonList};
        // The model is requested each time the function runs, with the owner of that run, and not
        // while the list is being built.
        setSceneProperty(context, QStringLiteral("msgbox"), velomira::ui::messageBoxModel(request, owner));
    };
}

// Returns both groups in one list, and each pair of group and state name occurs once in it. Two
// states load WindowDialog.qml; the other message boxes load ShellDialog.qml.
QList<State> controlsStates()
{
    // Has no tags and no line breaks of its own, so the dialog has to wrap it. It is paired below
    // with four buttons and an info line.
    const QString longText = QStringLiteral(
        "The ride could not be saved to the activity database. Your ride is kept in the auto-save file and "
        "will be offered again at the next start.");
    QList<State> list;
    list << State{"controls", "buttons", "Buttons.qml", {}, true, false, {}};
    // Where Tab leaves the focus, on each kind of button.
    list << State{"controls", "focus-ring-accent", "FocusRings.qml", {{"focused", "save"}}, true, false, {}};
    list << State{"controls", "focus-ring-partner", "FocusRings.qml", {{"focused", "partner"}}, true, false, {}};
    list << State{"controls", "focus-ring-quiet", "FocusRings.qml", {{"focused", "quiet"}}, false, false, {}};
    list << State{"controls", "focus-ring-primary", "FocusRings.qml", {{"focused", "primary"}}, false, false, {}};
    list << State{"controls", "focus-ring-soft", "FocusRings.qml", {{"focused", "soft"}}, false, false, {}};
    // Adds seven states that differ in the focused kind and the name made from it, such as
    // "focus-ring-slider". The flag after the map is true for "range-handle" alone. Wrapping kind
    // in a QByteArray makes == compare the characters; two plain char pointers would compare
    // addresses.
    for (const char* kind : {"check", "radio", "segment", "tab", "slider", "range-handle", "flag"})
        list << State{"controls",
                      QStringLiteral("focus-ring-%1").arg(QLatin1String(kind)),
                      "FocusRings.qml",
                      {{"focused", kind}},
                      QByteArray(kind) == "range-handle",
                      false,
                      {}};
    list << State{"controls", "inputs", "Inputs.qml", {}, true, false, {}};
    list << State{"controls", "settings-card", "SettingsCard.qml", {}, true, false, {}};
    // Loads the same scene file as the state above, which passes no width, and sets cardWidth to
    // 460.
    list << State{"controls", "settings-card-narrow-stacked", "SettingsCard.qml", {{"cardWidth", 460}}, true,
                  false, {}};
    list << State{"controls", "icons", "Icons.qml", {}, true, false, {}};
    list << State{"controls", "dropdown-open-and-tooltip", "Menus.qml", {}, true, false, {}};

    const QVariantList okCancel = buttons({{"OK", true}, {"Cancel", false}});
    list << State{"message-dialog", "shell-information", "ShellDialog.qml", {}, true, false,
                  messageBox(1, "Ride saved", "Your ride was saved and will be uploaded.", "", okCancel)};
    list << State{"message-dialog", "shell-warning-four-buttons", "ShellDialog.qml", {}, true, false,
                  messageBox(2, "Unsaved changes", longText, "Choose what happens to the changes.",
                             buttons({{"Save to the database", true}, {"Discard changes", false},
                                      {"Keep editing", false}, {"Cancel", false}}))};
    // Both the text and the info carry markup here. The sensor's name is escaped before it is
    // joined in, so its angle brackets become &lt; and &gt; and are displayed; unescaped, they
    // would be parsed as a tag and the bracketed word would vanish.
    list << State{"message-dialog", "shell-critical-rich-link", "ShellDialog.qml", {}, true, false,
                  messageBox(3, "Sensor problem",
                             "The trainer <b>" + QStringLiteral("Garage <Kickr>").toHtmlEscaped()
                                 + "</b> stopped answering. Check it in "
                                   "<a href=\"velomira:settings/sensors\">Settings \u2192 Sensors</a>.",
                             "<a href=\"https://www.velomira.com/help\">Help</a>", okCancel)};
    // Counterpart of the rich box: "<tags>" is no known element, so the flag stays false and the
    // angle brackets, the ampersand and the line break are to appear literally. Replacing it with
    // a real tag such as "<b>" would turn this into a rich-text case.
    list << State{"message-dialog", "shell-no-icon-plain", "ShellDialog.qml", {}, true, false,
                  messageBox(0, "", "Plain text keeps <tags> & line breaks\nas typed.", "", okCancel)};
    list << State{"message-dialog", "window-question", "WindowDialog.qml", {}, true, false,
                  messageBox(4, "Quit", "Do you want to stop the ride?", "", buttons({{"Yes", true}, {"No", false}}))};
    // The questions and notices of the Settings panes and the start of the window.
    list << State{"message-dialog", "remove-sensor-configuration", "ShellDialog.qml", {}, false, false,
                  messageBox(2, "Remove Sensor Configuration?",
                             "Sensor Configuration Home trainer will be removed.\nAre you sure?", "", okCancel)};
    // The one box here whose default is not its first button: Cancel is the default, Yes is not.
    // The text has no tags, so its "\n\n" stays a blank line in plain text.
    list << State{"message-dialog", "sign-out", "ShellDialog.qml", {}, false, false,
                  messageBox(4, "Sign Out",
                             QString::fromUtf8("Sign out from rider@velomira.example?\n\nYour profile and settings are "
                                               "kept \u2014 you can sign back in at any time."),
                             "", buttons({{"Yes", false}, {"Cancel", true}}))};
    list << State{"message-dialog", "restart-required", "ShellDialog.qml", {}, false, false,
                  messageBox(1, "Restart required",
                             "The change of the ANT channel group will only take effect after a restart of the "
                             "application.",
                             "", buttons({{"OK", true}}))};
    // Breaks lines with <br> because the bold path makes this rich text, where a "\n" would
    // collapse into a space.
    const QString unwritable = QStringLiteral(
        "Velomira cannot write to<br><b>/home/rider/Documents/Velomira</b><br>so the rides you ride are not kept, "
        "and a ride that ended unexpectedly cannot be recovered. Allow your user account to write there and start "
        "Velomira again.");
    list << State{"message-dialog",
                  "rides-cannot-be-saved",
                  "ShellDialog.qml",
                  {},
                  false,
                  false,
                  messageBox(2, "Your rides cannot be saved", unwritable, "", buttons({{"OK", true}}))};
    // The start's notices of a saved ride whose store had failed: one the history refuses for good comes back
    // as a ride file; one still waiting for a reason other than room is tried again.
    list << State{
        "message-dialog",
        "saved-ride-kept-as-ride-file",
        "ShellDialog.qml",
        {},
        false,
        false,
        messageBox(2, "A saved ride is kept as a ride file",
                   "Velomira cannot add this ride that you saved to your ride history on this computer, and "
                   "trying again would not change that: the history refuses it (NOT NULL constraint "
                   "failed: activity.course_name).<br><b>Col de la Croix de Fer of 05/03/2024 07:08</b><br><br>"
                   "Its recording is kept as a ride file instead, as far as its copy goes:<br><i>/home/anna/"
                   "Documents/Velomira/Rides/Velomira-Col_de_la_Croix_de_Fer-2024_03_05_07_08_09.tcx</i>"
                   "<br><br>You can upload this file to a training site.",
                   "", buttons({{"OK", true}}))};
    list << State{"message-dialog",
                  "saved-ride-not-stored-yet-not-for-room",
                  "ShellDialog.qml",
                  {},
                  false,
                  false,
                  messageBox(2, "A saved ride is not stored yet",
                             "Velomira still cannot store this ride that you saved. Its copy is kept in<br><b>/home/"
                             "anna/Documents/Velomira</b><br>and Velomira tries again the next time it starts.<br><b>"
                             "Col de la Croix de Fer of 05/03/2024 07:08 (attempt to write a readonly database)</b>",
                             "", buttons({{"OK", true}}))};
    // The start's notice of a damaged settings file: what went back by name and by line, or nothing named.
    const QString damagedCopy = QStringLiteral(
        "<br>Check them in Settings. A copy of the damaged file was kept as<br><b>/home/rider/.config/Velomira "
        "Virtual Technologies/Velomira.conf.damaged-20261229-071403</b>");
    // The shared ending opens with <br>, and that tag is what makes the whole message rich text,
    // since the part before it has none. The next state appends the same ending to a text that
    // names no setting.
    list << State{"message-dialog",
                  "settings-file-damaged",
                  "ShellDialog.qml",
                  {},
                  false,
                  false,
                  messageBox(2, "Your settings file was damaged",
                             QString::fromUtf8("Velomira could not read its settings file whole. These settings went "
                                               "back to their defaults: your weight, the bike \"V\u00e9lo de "
                                               "route\": its weight, the setting on line 15 of the file, the setting "
                                               "on line 16 of the file.")
                                 + damagedCopy,
                             "", buttons({{"OK", true}}))};
    list << State{"message-dialog",
                  "settings-file-damaged-nothing-named",
                  "ShellDialog.qml",
                  {},
                  false,
                  false,
                  messageBox(2, "Your settings file was damaged",
                             "Velomira could not read its settings file whole. Some of your settings may have gone "
                             "back to their defaults."
                                 + damagedCopy,
                             "", buttons({{"OK", true}}))};
    // The Saving window's box for a ride the database did not take: its path whole, its two buttons in sight.
    const QString notStored = QStringLiteral(
        "The ride could not be stored on this computer, so it was neither saved nor uploaded.<br><br>The activity "
        "database did not take it (database or disk is full). The disk /home (/dev/nvme0n1p2) is full: "
        "/home/anna/Documents/Velomira/velomira.db needs 4 KB more, and 0 B is free.<br><br>Only the ride up to 0:47 "
        "is kept in /home/anna/Documents/Velomira: Velomira stores that part the next time it starts, if the whole "
        "ride is not stored before. Velomira holds the whole ride in memory until it is stored or Velomira ends: "
        "make room on the disk, then try again.");
    // Combines a long rich text with two buttons, so that the window has to fit both.
    list << State{
        "message-dialog",
        "window-ride-not-stored",
        "WindowDialog.qml",
        {},
        true,
        false,
        messageBox(2, "Error saving activity", notStored, "", buttons({{"Try Again", true}, {"Close", false}}))};
    list << State{"message-dialog", "unfinished-downloads", "ShellDialog.qml", {}, false, false,
                  messageBox(4, "Unfinished download(s)",
                             "You have 2 unfinished video downloads, do you want to continue downloading?", "",
                             buttons({{"Yes", true}, {"No", false}}))};
    return list;
}

// The initialiser does the work: it calls addShots during static initialisation, with no call from
// elsewhere. controlsStates is passed as a function, not as its result. Nothing here reads the
// constant, hence maybe_unused.
[[maybe_unused]] const bool controlsShotsRegistered = addShots({QStringLiteral("controls"), controlsStates, {}});

} // namespace
