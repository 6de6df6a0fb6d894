/*
 * Holds the calling thread at a named point by blocking on standard input.
 */
#include "util/cutpoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace velomira::util {

void holdAtCutPoint(const char* name)
{
#ifdef VELOMIRA_CUT_POINTS
    // Read once, at the first call; later changes of the variable have no effect.
    static const QByteArray chosen = qgetenv("VELOMIRA_CUT_AT");
    if (chosen.isEmpty() || chosen != name)
        return;
    std::fprintf(stdout, "cut-point %s\n", name);
    std::fflush(stdout);
    char line[16];
    [[maybe_unused]] const char* answer = std::fgets(line, sizeof(line), stdin);
#else
    Q_UNUSED(name);
#endif
}

} // namespace velomira::util
