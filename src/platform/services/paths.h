#pragma once
// Where the game's files are on a desktop: its data dir in the user's data folder, its
// assets beside the installed program, and private folders for a family's progress.
#include <string>

namespace plat {

// The user's data folder for an application: $XDG_DATA_HOME/<app> when that is an absolute
// path, else ~/.local/share/<app> ($HOME, or the account's home when HOME is not set).
// Empty when no home can be found.
std::string userDataDir(const std::string& app);

// The user's cache folder for an application: $XDG_CACHE_HOME/<app> when that is an absolute
// path, else ~/.cache/<app>. Empty when no home can be found.
std::string userCacheDir(const std::string& app);

// Makes dir and every missing folder above it with permissions 0700 (only the user may look
// in). A folder that is already there is left as it is. False with the reason.
bool makePrivateDirs(const std::string& dir, std::string& error);

// Moves the file at from to to, once: only when there is nothing at to yet, and only a
// regular file (never through a link). The new file is whole and flushed before the old one
// goes, and made 0600; a crash in between leaves both, the new one in use. Moved when it did,
// Nothing when there was nothing to move, Failed with the reason (the old file then stays).
enum class MoveResult { Moved, Nothing, Failed };
MoveResult moveFileOnce(const std::string& from, const std::string& to, std::string& error);

// The folder of the running program (from /proc/self/exe); empty when it cannot be told.
std::string programDir();

}  // namespace plat
