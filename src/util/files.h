#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// File names are matched ignoring case, as on the platform the data folders
// come from: a restored "planocontas.dat" is the table file PlanoContas.DAT.

// Whether a file name matches a pattern of '*' (any run of characters) and
// '?' (one character), ignoring case. A name without a dot also matches as if
// it ended in one, so "*.*" matches every name and "*." the names without an
// extension.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// Adds to list the entries of the pattern's folder whose names match the
// pattern's last part ("/data/Dados/ABC/*.DAT"; no folder: the current
// folder), in the order the file system returns them: files always, folders
// only with includeFolders, "." and ".." only with includeDots. With
// fullPaths each name is prefixed with the pattern's folder as written.
// Returns the number of names added; a missing folder adds none.
int ListFiles(const std::string& pattern, std::vector<std::string>& list, bool fullPaths = false,
              bool includeDots = false, bool includeFolders = false);
// ListFiles for each of the patterns separated by ";" (blanks around them
// ignored). Returns the number of names added.
int ListFilesByMasks(const std::string& patterns, std::vector<std::string>& list, bool fullPaths = false,
                     bool includeDots = false, bool includeFolders = false);
// Adds the subfolders of folder (no files), "." and ".." only with
// includeDots. Returns the size of the list afterwards.
int ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths = false,
                   bool includeDots = false);

// The path of the entry of folder whose name equals name ignoring case: the
// exact spelling when it exists, else the first such entry the file system
// returns; empty when there is none.
std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name);

}  // namespace orvel
