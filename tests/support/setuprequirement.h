#pragma once

#include <QByteArray>
#include <QTest>

namespace velomira::test {

// True when the environment variable CI is "true", as CI services set it.
bool runningInCi();

// The failure text for a set-up that CI is expected to provide.
QByteArray missingSetUpMessage(const char* what);

} // namespace velomira::test

// Skips the test when a tool or fixture of the machine is missing, but fails it
// in CI: there the set-up is meant to be complete, and a quiet skip would hide
// that the test never ran. `what` names the missing set-up.
#define VELOMIRA_REQUIRE_SETUP(available, what)                                            \
    do {                                                                                   \
        if (!(available)) {                                                                \
            if (velomira::test::runningInCi())                                             \
                QFAIL(velomira::test::missingSetUpMessage(what).constData());              \
            QSKIP(what);                                                                   \
        }                                                                                  \
    } while (false)
