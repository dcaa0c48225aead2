// The named temporaries of saves that died. A save links its finished file in under a temporary
// name (".tessarel-save-" and 16 hex digits) just before renaming it over the file, and holds an
// exclusive lock (flock) on it from before it has a name until the name is gone. A temporary
// whose lock can be taken therefore belongs to a save that was killed in between, and can go.
#pragma once

#include <string>
#include <vector>

namespace tessarel::project {

// Removes those of the temporaries `names` in the open folder `folder_fd` that no live save
// holds: regular files only, and only while the name still leads to the file that was locked.
// Anything that cannot be opened, locked or removed is left as it is.
void sweep_save_temporaries(int folder_fd, const std::vector<std::string>& names);

}  // namespace tessarel::project
