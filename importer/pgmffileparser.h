#pragma once

#include "model/profile.h"

class QFile;

namespace velomira::importer {

// Reads the slope program of a Tacx PGMF file into an elevation profile.
class PgmfFileParser
{
public:
    // The profile of the file's program; without entries when the file is
    // not a PGMF file, holds no slope program or ends before its program.
    velomira::model::Profile readProfile(QFile& file) const;
};

} // namespace velomira::importer
