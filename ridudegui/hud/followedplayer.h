#pragma once

#include "ride/session/workoutplayer.h"

#include <QPointer>

namespace velomira::ridudegui {

// Lets a HUD item follow another workout player: drops every connection from
// the one it held to the item and holds the new one, without owning it.
// False when the new player is the one already held.
inline bool followPlayer(QPointer<velomira::ride::WorkoutPlayer>& held, velomira::ride::WorkoutPlayer* next,
                         QObject* item)
{
    if (next == held)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, item, nullptr);
    held = next;
    return true;
}

} // namespace velomira::ridudegui
