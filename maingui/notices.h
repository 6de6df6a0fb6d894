#pragma once

// The rich texts of the main window's notices. Everything that comes from
// outside the program (paths, ride and device names, e-mail addresses) is
// HTML-escaped before it goes into a rich-text box, so it shows as written
// and can never add links or markup of its own.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velomira::maingui {

QString cloudSyncedFolderText(const QString& provider, const QString& folder);
QString recoveredRideText(const QString& tcxPath);
// The recovered ride could not be written to tcxPath, for the reason error.
QString unrecoveredRideText(const QString& tcxPath, const QString& error);
// The ride history was damaged and rebuilt from what could be read.
QString salvagedHistoryText(int ridesKept, int ridesQueued);

struct UploadedRide
{
    QString name;
    QDate date;
};
QString retriedUploadsInformative(const QList<UploadedRide>& rides);

QString uploadsGivenUpText(const QStringList& descriptions, bool anyThirdParty, bool anyHasFile, bool anyVelomira);

// "name (key)", or the key alone for a sensor without a name.
QString staleSensorLabel(const QString& deviceName, const QString& sensorKey);
QString sensorRemovedText(const QString& kindName);

enum class AccountProblem { Disabled, BadIp, Unknown };
// websiteUrl is the product's web site, a setting of our own.
QString accountProblemText(AccountProblem problem, const QString& email, const QString& websiteUrl);
QString authenticationErrorText(const QString& reason);

} // namespace velomira::maingui
