#pragma once

#include "app/applicationrun.h"
#include "app/startupsequence.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "tests/support/sensor/fakesensorhub.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace velomira::test {

// How the composed program runs for a rider without sensors who agrees to the
// terms at once: in a window, over the two given stand-in hubs.
inline velomira::app::RunOptions agreeingRiderOptions(FakeSensorHub& ant, FakeSensorHub& ble)
{
    velomira::app::RunOptions options;
    options.windowed = true;
    options.hubs = {&ant, &ble};
    options.startupDialogs = [](const velomira::app::StartupDialog& dialog) {
        if (auto* terms = qobject_cast<velomira::ridudegui::TermsAndConditionsDialogBackend*>(dialog.backend)) {
            terms->setAgreed(true);
            terms->accept();
        }
    };
    return options;
}

// A rider who has been here before: the demo rider of the answers folder is
// saved as an earlier version kept it, in the clear, and the first-run
// wizard counts as done. Runs after the application's names are set.
inline void seedDemoRider(const QString& answersFolder)
{
    QFile file(answersFolder + QStringLiteral("/demo-rides.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject rider = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rider")).toObject();
    const QString subject = rider.value(QStringLiteral("subject")).toString();
    velomira::config::MemoryCredentialStore credentials;
    velomira::config::ProfileSettings profiles(credentials);
    profiles.saveUserProfile(velomira::config::SavedUserProfile(rider.value(QStringLiteral("email")).toString(), subject,
                                                                QString(), QImage(),
                                                                velomira::config::UserSimulationSettings()));
    QSettings settings;
    settings.beginGroup(QStringLiteral("userProfiles"));
    for (const QString& group : settings.childGroups())
        settings.setValue(group + QStringLiteral("/subject"), subject);
    settings.endGroup();
    velomira::config::VelomiraSettings().setOnboardingCompleted(true);
    settings.sync();
}

} // namespace velomira::test
