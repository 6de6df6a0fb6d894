#pragma once

// What the first-run wizard works with, in a sandboxed settings store: a
// signed-in rider, the ride-time estimator and the lines sent to the remote log.

#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"

#include <QJsonObject>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace velomira::test {

struct WizardFixture
{
    // Once per test program: log sinks are never removed.
    void startProgram()
    {
        environment = std::make_unique<TestEnvironment>();
        velomira::util::registerLogger(velomira::util::Normal, [this](const QJsonObject& line) {
            logLines.append(line.value(QStringLiteral("logEntry")).toString());
        });
    }

    void startTest()
    {
        QSettings().clear();
        velomira::model::UnitConverter::invalidateSystemCache();
        rider = std::make_unique<RiderFixture>();
        estimator = std::make_unique<velomira::util::RideEtaEstimator>([this] { return rider->handler->userProfile(); });
        logLines.clear();
    }

    void endTest()
    {
        estimator.reset();
        rider.reset();
        QSettings().clear();
        velomira::model::UnitConverter::invalidateSystemCache();
    }

    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<RiderFixture> rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> estimator;
    QStringList logLines;
};

} // namespace velomira::test
