#pragma once

#include <QtGlobal>

// The size of one segment of a streamed film, as the video services the
// tests fake and the downloaders cut it.
inline constexpr qint64 kSeg = 1048576;
