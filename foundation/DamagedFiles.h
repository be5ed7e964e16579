#pragma once
// Files of the game that are there, or must be, but cannot be read: each is
// logged with why, and the player hears of the first of a run once, as of a
// damaged installation.
#include "foundation/String.h"

namespace ph
{

// Logs "<what> <name> cannot be read: <why>" at level 0 and keeps the notice
// for the player.
void ReportDamagedFile(const ph::string& what, const ph::string& name, const ph::string& why);
// True the first time it is asked after a report, false ever after: the
// player is told once a run.
bool TakeDamagedFileNotice();
// Forgets the reports and the notice, for a process that runs one case after
// another.
void ForgetDamagedFiles();

} // namespace ph
