// The Bluetooth sensor and trainer links on scripted peripherals in a fake
// Bluetooth world with a fake clock. Every link connects to its device; the
// input is a series of steps, each a step byte, a length and a payload: a
// notification of one of the devices' characteristics, a trainer command, the
// clock moving on, or a fault (the link drops, writes are refused).
#include "fuzzsupport.h"

#include "ble/blecyclingpowersensor.h"
#include "ble/blecyclingspeedcadencesensor.h"
#include "ble/blefitnessmachinesensor.h"
#include "ble/bleheartratesensor.h"
#include "ble/bletacxfecsensor.h"
#include "ble/gattuuids.h"
#include "tests/support/ble/bletestdata.h"
#include "tests/support/ble/fakeperipheral.h"

#include <cstdlib>
#include <memory>

using namespace velomira::ble;
using namespace velomira::ble::test;

namespace {

// Five fake peripherals and five links are paired by index, and the input acts on those pairs one
// step at a time. Payloads enter through the peripherals as notifications, while commands enter
// through the two trainer links. settle() is called after each step, before the next one is read.
// The cadence and wheel rates that the links emit end in checkRate, which aborts on an implausible
// one. Environment, peripherals and links are built anew for each input.
struct Characteristic
{
    int device;
    QBluetoothUuid service;
    QBluetoothUuid characteristic;
};

// Both bounds pass: 0 and 100000 are accepted, -1 and 100001 abort.
void checkRate(int rpm)
{
    if (rpm < 0 || rpm > 100'000)
        abort();
}

} // namespace

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared first and so destroyed last, because the links take its context and its backend is
    // given pointers to the peripherals.
    FakeBleEnvironment env;
    std::vector<std::unique_ptr<FakePeripheral>> devices;
    const auto device = [&](const char* address, auto addServices) {
        devices.push_back(std::make_unique<FakePeripheral>(QString::fromLatin1(address), QStringLiteral("Device")));
        addServices(*devices.back());
        // The backend gets a raw pointer; it stays valid when the vector grows, since only the
        // unique_ptr moves and not the peripheral.
        env.backend.add(devices.back().get());
    };
    // The order of these five calls fixes the indices that the links array and the device field of
    // the characteristics table rely on.
    device("C0:FF:EE:00:00:01", [](FakePeripheral& p) { p.addHeartRateService(); });
    device("C0:FF:EE:00:00:02", [](FakePeripheral& p) { p.addCyclingPowerService(); });
    device("C0:FF:EE:00:00:03", [](FakePeripheral& p) { p.addCscService(); });
    device("C0:FF:EE:00:00:04", [](FakePeripheral& p) { p.addFitnessMachineService(); });
    device("C0:FF:EE:00:00:05", [](FakePeripheral& p) { p.addTacxFecService(); });

    {
        // The inner scope ends the links before the peripherals and the environment they work on.
        BleHeartRateSensor heartRate(nullptr, env.context());
        BleCyclingPowerSensor power(nullptr, env.context());
        BleCyclingSpeedCadenceSensor csc(nullptr, env.context());
        BleFitnessMachineSensor machine(nullptr, env.context());
        BleTacxFecSensor fec(nullptr, env.context());
        QObject::connect(&power, &BleCyclingPowerSensor::cadenceRpmUpdated, checkRate);
        QObject::connect(&csc, &BleCyclingSpeedCadenceSensor::cadenceRpmUpdated, checkRate);
        QObject::connect(&csc, &BleCyclingSpeedCadenceSensor::wheelRpmUpdated, checkRate);
        QObject::connect(&machine, &BleTrainerLink::cadenceRpmUpdated, checkRate);
        QObject::connect(&fec, &BleTrainerLink::cadenceRpmUpdated, checkRate);
        BleLinkBase* const links[] = {&heartRate, &power, &csc, &machine, &fec};
        for (size_t i = 0; i < std::size(links); ++i)
            links[i]->connectToDevice(leDevice(devices[i]->address(), devices[i]->name()));
        settle();
        machine.requestControl();
        fec.requestControl();
        settle();

        // The first seven step values index this table directly, so a new row also needs its own
        // case below.
        static const Characteristic characteristics[] = {
            {0, gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT},
            {1, gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT},
            {2, gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT},
            {3, gatt::FITNESS_MACHINE_SERVICE, gatt::INDOOR_BIKE_DATA},
            {3, gatt::FITNESS_MACHINE_SERVICE, gatt::FITNESS_MACHINE_STATUS},
            {3, gatt::FITNESS_MACHINE_SERVICE, gatt::FITNESS_MACHINE_CONTROL_POINT},
            {4, gatt::TACX_FEC_SERVICE, gatt::TACX_FEC3},
        };
        size_t at = 0;
        while (at + 2 <= size) {
            const uint8_t step = data[at];
            // The length byte is cut to what is left: a length of 255 with three bytes remaining
            // gives 3. The loop condition keeps the subtraction from wrapping.
            const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
            const QByteArray payload = velomira::fuzz::bytes(data + at + 2, length);
            at += 2 + length;
            // The first two payload bytes form a signed little-endian number: 9C FF gives -100. A
            // shorter payload gives 0.
            const int value = length >= 2 ? qint16(quint8(payload[0]) | (quint8(payload[1]) << 8)) : 0;
            switch (step % 12) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: {
                const Characteristic& c = characteristics[step % 12];
                devices[size_t(c.device)]->notifyAlways(c.service, c.characteristic, payload);
                break;
            }
            case 7:
                // The absolute value keeps the clock from going back: -100 moves it on by 1000.
                env.clock.advance(std::abs(value) * 10);
                break;
            case 8:
                machine.setTargetPower(value);
                fec.setTargetPower(value);
                break;
            case 9:
                machine.setSimulationParameters(value / 100.0);
                fec.setSimulationParameters(value / 100.0);
                fec.setWeight(value / 10.0, 9.0);
                break;
            case 10:
                // The quotient of the step byte picks the device: step 22 is case 10 with quotient
                // 1, the second peripheral. An odd value turns refusal on, an even one turns it
                // off again.
                devices[size_t(step / 12) % devices.size()]->refuseWrites = (value & 1) != 0;
                break;
            default:
                devices[size_t(step / 12) % devices.size()]->dropLink();
                break;
            }
            settle();
        }
        for (BleLinkBase* link : links)
            link->disconnectFromDevice();
        settle();
    }
    // Runs once more after the links are destroyed, while the peripherals and the environment
    // still exist.
    settle();
    return 0;
}
