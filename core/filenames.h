// File tests, first-byte locks, directory normalisation and DOS 8.3 names for decoded files.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// True when a directory search finds the name (files and directories alike; "*" and "?" may
// stand in the last component, "*.*" also matching names without a dot).
bool FileExists(std::string_view name);

// The one-byte lock at offset 0 of an open descriptor; false when another program holds it.
bool FileLockFirstByte(int fd);
bool FileUnlockFirstByte(int fd);

// A directory as stored: DOS form is trimmed, upper-cased, freed of blanks, ended with "\" and
// made a full path; host form is trimmed, made absolute and ended with "/". A bare drive ("D:")
// and an empty text stay as they are.
std::string DirectoryNormalise(std::string_view text);

// An attachment name turned into an upper-case 8.3 name ("~0" marks a changed base). An
// extension of the tools' own work and intent files ("$$$", "$$S", ...) gets "_" for "$".
std::string DosNameMake(std::string_view name);
// directory + a name that does not exist there yet (NAME~1.EXT, NAME~2.EXT, ...).
std::string DosNameUnique(std::string_view directory, std::string_view name);
// Creates directory + a unique form of name, never replacing an existing file. Returns the
// descriptor (and the path chosen), or -1 with errno set.
int DosNameCreate(std::string_view directory, std::string_view name, std::string& chosen);

}  // namespace korv
