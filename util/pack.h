// Packing the databases: deleted records removed, areas sorted by echo tag, every
// subscription chain rebuilt compactly, the list server database compacted. The old files
// stay as .OLD backups; Esc aborts before anything is replaced.
#pragma once

namespace korv {

// The databases must be open; they are open again afterwards.
void PackDatabases(bool noSort);

}  // namespace korv
