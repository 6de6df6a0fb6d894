#pragma once

// The pane properties that the settings' tables declare, one per row, so that
// a pane's test can hold a row of its own for each: a row added to a table
// without one in the test fails there.

#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"

#include <QByteArray>
#include <QList>

namespace velomira::test {

#define VELOMIRA_TEST_SIMULATION_ROW(Type, getter, withName, group, key, fallback, minimum, maximum, PaneType, name,   \
                                     setter)                                                                           \
    QByteArray(#name),
#define VELOMIRA_TEST_STORED_ROW(PaneType, name, ...) QByteArray(#name),

inline QList<QByteArray> trainerPaneRows()
{
    return {VELOMIRA_TRAINER_SETTINGS(VELOMIRA_TEST_SIMULATION_ROW)
                VELOMIRA_TRAINER_STORED_SETTINGS(VELOMIRA_TEST_STORED_ROW, VELOMIRA_TEST_STORED_ROW)};
}

inline QList<QByteArray> rideExperiencePaneRows()
{
    return {VELOMIRA_RIDE_EXPERIENCE_SETTINGS(VELOMIRA_TEST_STORED_ROW, VELOMIRA_TEST_STORED_ROW)};
}

#undef VELOMIRA_TEST_SIMULATION_ROW
#undef VELOMIRA_TEST_STORED_ROW

// Adds a failing row (its property with an invalid value) for each of the
// table's rows whose property the test's rows do not set.
template <typename AddMissing>
void addRowsWithoutTest(const QList<QByteArray>& tableRows, const QList<QByteArray>& tested, AddMissing addMissing)
{
    for (const QByteArray& property : tableRows)
        if (!tested.contains(property))
            addMissing(property);
}

} // namespace velomira::test
