/*
 * Builds each settings pane from a table of factories, puts a spy on each notify signal found
 * through the meta-object and lists the properties that stayed silent after a refresh or a
 * sign-in. The table in panes() supplies both the rows of the data function and the pane under
 * test. Since properties are found at run time, a new one is covered without a change here, while
 * a new pane needs an entry in the table.
 */
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "ridudegui/settings/accountpanebackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "ridudegui/settings/trainerpanebackend.h"
#include "ridudegui/settings/videospanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

using velomira::test::RiderFixture;

// Every pane shows what the store holds once it is refreshed (the first-run
// wizard, the settings host) and, for the panes that show the rider's own
// data, once a rider signs in: each of its properties is announced again by
// its own notify signal, whatever the others do.
class TestPaneNotify : public QObject
{
    Q_OBJECT

    using Make = std::function<std::unique_ptr<QObject>(RiderFixture&)>;

    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    velomira::model::UnitConverter m_units;
    velomira::generalgui::QuantityPrinter m_printer;

    // Returns factories and not panes because Qt Test calls the data function before init(), when
    // there is no rider or estimator yet. The lambdas may therefore touch those members only when
    // they are called.
    std::map<QByteArray, Make> panes()
    {
        using namespace velomira::ridudegui;
        return {
            {"account", [](RiderFixture& r) { return std::make_unique<AccountPaneBackend>(*r.handler, *r.api); }},
            {"general", [](RiderFixture& r) { return std::make_unique<GeneralPaneBackend>(*r.settings); }},
            {"integrations",
             [](RiderFixture& r) {
                 // The three upload clients are left null, as the test only looks at the pane's
                 // signals and makes no connection.
                 return std::make_unique<IntegrationsPaneBackend>(*r.handler, nullptr, nullptr, nullptr);
             }},
            {"rideExperience",
             [](RiderFixture& r) { return std::make_unique<RideExperiencePaneBackend>(*r.settings); }},
            {"rider",
             [this](RiderFixture& r) {
                 return std::make_unique<RiderProfilePaneBackend>(*r.handler, *m_estimator, m_units, m_printer);
             }},
            {"sensors", [](RiderFixture& r) { return std::make_unique<SensorsPaneBackend>(*r.handler); }},
            {"trainer",
             [this](RiderFixture& r) {
                 return std::make_unique<TrainerPaneBackend>(*r.handler, *r.settings, m_estimator.get());
             }},
            {"videos",
             [](RiderFixture& r) {
                 return std::make_unique<VideosPaneBackend>(*r.settings, *r.handler, nullptr, nullptr);
             }},
        };
    }

    // One spy per property that has a notify signal, by the property's name.
    static std::map<QByteArray, std::unique_ptr<QSignalSpy>> spiesOn(QObject& pane)
    {
        std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject* meta = pane.metaObject();
        // Starting after QObject's own properties leaves out objectName but keeps those of any
        // class between QObject and the pane, which propertyOffset() would skip.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // A property without a notify signal gives a spy nothing to listen to. Properties that
            // share a signal each get their own spy on it.
            if (property.hasNotifySignal())
                spies[property.name()] = std::make_unique<QSignalSpy>(&pane, property.notifySignal());
        }
        return spies;
    }

    // The properties not announced since the spies were cleared, by name.
    static QByteArray silent(const std::map<QByteArray, std::unique_ptr<QSignalSpy>>& spies)
    {
        // Names are collected instead of a count, so a failed comparison with the empty text
        // prints which properties were silent.
        QByteArrayList names;
        for (const auto& [name, spy] : spies)
            if (spy->isEmpty())
                names.append(name);
        return names.join(", ");
    }

private slots:
    void init()
    {
        m_rider = std::make_unique<RiderFixture>();
        // The callback reads m_rider when it is called, so the estimator sees the profile of the
        // moment and must not be used after the rider is gone; cleanup() resets it first for that
        // reason.
        m_estimator =
            std::make_unique<velomira::util::RideEtaEstimator>([this] { return m_rider->handler->userProfile(); });
        m_rider->signIn(220, true);
    }

    void cleanup()
    {
        m_estimator.reset();
        m_rider.reset();
    }

    // Uses only the names in the table; no pane is built here.
    void everyFieldIsAnnouncedAgain_data()
    {
        QTest::addColumn<QByteArray>("pane");
        QTest::addColumn<bool>("followsTheRider");
        // General and Ride Experience hold the installation's settings, which
        // no sign-in changes.
        for (const auto& [name, make] : panes())
            QTest::newRow(name.constData()) << name << (name != "general" && name != "rideExperience");
    }

    void everyFieldIsAnnouncedAgain()
    {
        QFETCH(QByteArray, pane);
        QFETCH(bool, followsTheRider);
        // The table is a temporary that ends with this statement, but the pane it made is owned
        // here. The spies are declared after the pane and so are destroyed before it.
        const std::unique_ptr<QObject> backend = panes().at(pane)(*m_rider);
        const auto spies = spiesOn(*backend);
        // With no spies at all the list of silent properties would be empty and the test would
        // pass without checking anything.
        QVERIFY(!spies.empty());

        // The pane is known only as a QObject, so refreshAll is called by name; the call returns
        // false, and the test fails, if the pane does not offer it.
        QVERIFY(QMetaObject::invokeMethod(backend.get(), "refreshAll"));
        QCOMPARE(silent(spies), QByteArray());

        if (!followsTheRider)
            return;
        // Forgets the signals of the refresh, so the next check counts only those of the sign-in.
        for (const auto& [name, spy] : spies)
            spy->clear();
        // Sends the profile that is already in use, so the fields have to be announced even though
        // no value differs.
        emit m_rider->handler->userLoginCompleted(m_rider->handler->userProfile());
        QCOMPARE(silent(spies), QByteArray());
    }
};

QTEST_MAIN(TestPaneNotify)
#include "tst_panenotify.moc"
