#include "tests/support/setuprequirement.h"

#include <QtGlobal>

namespace velomira::test {

bool runningInCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QByteArray missingSetUpMessage(const char* what)
{
    return QByteArray("missing set-up in CI: ") + what
           + " (install the test tools of scripts/install-deps.sh and scripts/test-tools.sh)";
}

} // namespace velomira::test
