/*
 * Builds the texts of notices about rides, uploads, sensors and accounts and returns them as
 * strings; showing them is up to the caller. The functions keep no state and can be called in any
 * order. Two local helpers serve them: one looks up translations, the other turns a web address
 * into a link. Paths, names and error texts are escaped here, just before they go into HTML, so
 * callers pass them as plain text; a value escaped beforehand would show its entities to the
 * rider.
 */
#include "maingui/notices.h"

#include "generalgui/settingspanelink.h"

#include <QCoreApplication>

namespace velomira::maingui {

namespace {

// Free functions have no class to supply a translation context, so it is fixed here; translations
// are found only under this context name. With n left at -1 a %n in the text stays as written,
// while 0 or more replaces it and selects the plural form.
QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation, n);
}

// One escaped string fills both the href attribute and the visible text. Escaping covers double
// quotes too, which would otherwise end the attribute early.
QString websiteAnchor(const QString& url)
{
    const QString shown = url.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(shown);
}

} // namespace

QString cloudSyncedFolderText(const QString& provider, const QString& folder)
{
    // Both places marked %1 take the provider. The two values go into one arg() call because that
    // substitutes in a single pass: a folder whose name contains "%1" keeps it, whereas chained
    // calls could replace a marker inside a value already inserted.
    return tr("Velomira's ride data and downloaded videos are in a folder that <b>%1</b> syncs to the cloud:<br>"
              "<i>%2</i><br><br>Cloud sync can make these files online-only or lock them. A downloaded ride can then "
              "show a <b>black screen</b>, and in rare cases a ride can be lost while saving.<br><br>We recommend "
              "moving Velomira's folder somewhere that is <b>not</b> synced (for example, directly inside your home "
              "folder), or excluding it from %1 sync.")
        .arg(provider.toHtmlEscaped(), folder.toHtmlEscaped());
}

QString recoveredRideText(const QString& tcxPath)
{
    return tr("Your last ride was interrupted before it could be saved (for example, the app or computer shut "
              "down).<br><br>We saved the recovered ride here:<br><i>%1</i><br><br>You can upload this file to Strava "
              "or another training site. Open the folder now?")
        .arg(tcxPath.toHtmlEscaped());
}

QString unrecoveredRideText(const QString& tcxPath, const QString& error)
{
    // The link for %3 goes in unescaped because it is finished markup; escaping it would show its
    // tags as text.
    return tr("Your last ride was interrupted before it could be saved, and Velomira could not write the recovered "
              "ride to:<br><i>%1</i><br>(%2)<br><br>Nothing of the ride is lost: Velomira keeps its copy and tries "
              "again the next time it starts. Make room on that disk, or choose another rides folder in %3.")
        .arg(tcxPath.toHtmlEscaped(), error.toHtmlEscaped(),
             velomira::generalgui::settingsPaneLink(QStringLiteral("general"), tr("Settings → General")));
}

QString salvagedHistoryText(int ridesKept, int ridesQueued)
{
    // The count goes in through %n rather than arg(), so that a translation can choose its plural
    // form: ridesKept = 5 gives "5 ride(s) recovered" in the untranslated text.
    QString text = tr("The file that keeps your ride history on this computer was damaged. Velomira moved it aside "
                      "and started a new one with what could still be read: %n ride(s) recovered.",
                      nullptr, ridesKept);
    // With nothing queued the whole second paragraph is left out. It is a separate translation
    // because each lookup handles just one count: 5 kept and 2 queued need two plural choices.
    if (ridesQueued > 0)
        text += tr("<br><br>Whether %n of them reached your connected services could not be read. They will be "
                   "uploaded again wherever they are missing; a ride that already arrived is not sent twice.",
                   nullptr, ridesQueued);
    return text;
}

QString retriedUploadsInformative(const QList<UploadedRide>& rides)
{
    QString items;
    // Each ride becomes its own list item, with the name escaped before the list markup is put
    // around it. An empty list of rides still gives the heading and an empty list element.
    for (const UploadedRide& ride : rides)
        items += tr("<li>%1 ridden on %2.</li>").arg(ride.name.toHtmlEscaped(), ride.date.toString(Qt::TextDate));
    const QString indent(33, QLatin1Char(' '));
    return tr("\n%1Completed uploads:<br>\n%1<ul>\n%1%2\n%1</ul>\n%1").arg(indent, items);
}

QString uploadsGivenUpText(const QStringList& descriptions, bool anyThirdParty, bool anyHasFile, bool anyVelomira)
{
    QStringList advice;
    // anyHasFile matters only together with anyThirdParty. Both pieces of advice can appear,
    // third-party first; with neither flag set the advice stays empty and the text ends after the
    // list.
    if (anyThirdParty) {
        advice << (anyHasFile ? tr("The ride is saved in your Rides folder, so you can upload it by hand if you "
                                   "still want it there.")
                              : tr("This ride recorded no data, so there is nothing to upload."));
    }
    if (anyVelomira)
        advice << tr("For Velomira, please contact support and include the ride file from your Rides folder.");
    // This text is laid out with line breaks and bullet characters instead of tags. The first
    // bullet is in the template and the separator brings the others, so "A" and "B" become two
    // bulleted lines without a stray bullet at the end.
    return tr("We tried three times and could not upload:\n\n  • %1\n\n%2")
        .arg(descriptions.join(QStringLiteral("\n  • ")), advice.join(QStringLiteral("\n\n")));
}

QString staleSensorLabel(const QString& deviceName, const QString& sensorKey)
{
    const QString label =
        deviceName.isEmpty() ? sensorKey : QStringLiteral("%1 (%2)").arg(deviceName, sensorKey);
    // Escaping happens once, on the finished label, so both forms are covered: name "Strap" with
    // key "k7" gives "Strap (k7)", and an empty name gives "k7" alone. The result is ready for
    // HTML and must not be escaped again.
    return label.toHtmlEscaped();
}

QString sensorRemovedText(const QString& kindName)
{
    return tr("<b>%1</b> has been removed from your sensor configuration.<br><br>You can pair it again at any time "
              "from %2.")
        .arg(kindName.toHtmlEscaped(), velomira::generalgui::settingsPaneLink(QStringLiteral("sensors"), tr("Settings → Sensors")));
}

QString accountProblemText(AccountProblem problem, const QString& email, const QString& websiteUrl)
{
    const QString address = email.toHtmlEscaped();
    switch (problem) {
    case AccountProblem::Disabled:
        // The address is filled in before the anchor is appended. A percent sequence in the link
        // is therefore never taken for a placeholder by arg().
        return QCoreApplication::translate("PreferencesQmlWindow",
                                           "Account with email address %1 has no been disbled.<br>Please visit ")
                   .arg(address)
               + websiteAnchor(websiteUrl) + QCoreApplication::translate("PreferencesQmlWindow", " for details");
    case AccountProblem::BadIp:
        return QCoreApplication::translate("PreferencesQmlWindow",
                                           "Account with email address %1 cannot login.<br>Please visit ")
                   .arg(address)
               + websiteAnchor(websiteUrl) + QCoreApplication::translate("PreferencesQmlWindow", " for details");
    case AccountProblem::Unknown:
        return QCoreApplication::translate("PreferencesQmlWindow",
                                           "Account with email address %1 is unknown.<br>Please create an account on ")
                   .arg(address)
               + websiteAnchor(websiteUrl + QStringLiteral("/login"));
    }
    // Reached only for a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new problem is added without a text.
    return {};
}

QString authenticationErrorText(const QString& reason)
{
    const QString base = QCoreApplication::translate(
        "PreferencesQmlWindow", "There was an error authenticating.<br>Please check your Internet connection.");
    // Without a reason the general sentence stands alone, so no empty "Details:" heading appears.
    if (reason.isEmpty())
        return base;
    return base + QCoreApplication::translate("PreferencesQmlWindow", "<br><br><b>Details:</b> %1")
                      .arg(reason.toHtmlEscaped());
}

} // namespace velomira::maingui
