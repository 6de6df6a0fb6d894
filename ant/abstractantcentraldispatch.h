#pragma once

#include "sensor/isensorhub.h"

namespace velomira::ant {

// The type under which the ride engine holds the ANT hub.
class AbstractAntCentralDispatch : public velomira::sensor::ISensorHub
{
    Q_OBJECT
public:
    using ISensorHub::ISensorHub;
};

} // namespace velomira::ant
