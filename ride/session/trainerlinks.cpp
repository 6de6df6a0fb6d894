/*
 * Stores the control state before signalling it, so slots calling controlProblem() read the new
 * value.
 */
#include "ride/session/trainerlinks.h"

namespace velomira::ride {

void BleTrainerLink::reportControlProblem(bool problem)
{
    m_controlProblem = problem;
    emit controlProblemChanged(problem);
}

} // namespace velomira::ride
