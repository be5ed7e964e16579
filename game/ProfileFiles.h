#pragma once
// The player's profile files: checksummed record streams that the scripts keep
// in the per-user folder under names of their choosing. A name is joined to the
// folder only when it stays inside it, so that a name typed by the player can
// neither read, write nor delete any other file.
#include "foundation/IInputStream.h"
#include "foundation/IOutputStream.h"
#include "foundation/String.h"

// The per-user folder of the application shell (ending with a separator), or
// "" while there is no shell or it has no such folder.
ph::string ProfileFolder();

// The absolute path of a profile name, or "" with a log line when the name is
// empty, absolute, holds a ':' or a NUL, has a ".." component, or there is no
// per-user folder to put it in. Scripts have it as "GetProfilePath", for what
// the streams do not offer (a damaged profile moved aside with os.rename,
// which keeps its bytes), so that no script rebuilds the per-user folder from
// the title and the environment.
ph::string ProfilePath(const ph::string& name);

// A writer carrying the caller's reference; releasing it appends the CRC-32
// trailer and puts the file in place. Always a writer: one whose file cannot
// be created, or whose name is refused, writes nothing (with a log line).
ph::IOutputStream* CreateProfileSerializer(const ph::string& name);
// A reader carrying the caller's reference, or null when the name is refused
// or the file is missing (both logged).
ph::IInputStream* CreateProfileDeserializer(const ph::string& name);
// A missing file is no error.
void DeleteProfileFile(const ph::string& name);
