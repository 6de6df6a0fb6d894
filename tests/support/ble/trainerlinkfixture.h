#pragma once

#include "ble/blesensorlog.h"
#include "tests/support/ble/bletestdata.h"
#include "tests/support/ble/fakeperipheral.h"

#include <QTest>

#include <memory>

namespace velomira::ble::test {

// One trainer link and the scripted trainer it talks to, in a fake Bluetooth
// world with a fake clock. A test class derives from it beside QObject and
// calls setUpLink() from init() and tearDown() from cleanup().
template <typename Link>
class TrainerLinkFixture
{
protected:
    TrainerLinkFixture(QString address, QString name) : m_address(std::move(address)), m_name(std::move(name)) {}

    // A new world, a trainer with the services addServices gives it, and an
    // unconnected link.
    template <typename AddServices>
    void setUpLink(AddServices addServices)
    {
        env = std::make_unique<FakeBleEnvironment>();
        replaceTrainer(addServices);
        link = std::make_unique<Link>(nullptr, env->context());
    }

    // Swaps the trainer for one with the services addServices gives it.
    template <typename AddServices>
    void replaceTrainer(AddServices addServices)
    {
        trainer.reset();
        trainer = std::make_unique<FakePeripheral>(m_address, m_name);
        addServices(*trainer);
        env->backend.add(trainer.get());
    }

    QBluetoothDeviceInfo trainerInfo() const { return leDevice(m_address, m_name); }

    void connectLink()
    {
        link->connectToDevice(trainerInfo());
        settle();
        QVERIFY(link->isConnected());
    }

    // The link goes first, so its last deferred deletions run while the
    // trainer still exists.
    void tearDown()
    {
        sensorlog::setSink({});
        link.reset();
        settle();
        trainer.reset();
        env.reset();
    }

    std::unique_ptr<FakeBleEnvironment> env;
    std::unique_ptr<FakePeripheral> trainer;
    std::unique_ptr<Link> link;

private:
    QString m_address;
    QString m_name;
};

} // namespace velomira::ble::test
