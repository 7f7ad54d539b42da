/*
 * Lists and looks up directory entries over POSIX opendir/readdir, matching names against '*' and
 * '?' patterns while ignoring case. Names and patterns are first turned into case-folded code
 * point strings and then compared by a backtracking matcher; a name without a dot is tried a
 * second time with a dot appended. ListEntries is the one walker behind ListFiles,
 * ListFilesByMasks and ListSubfolders, while FindFileCaseInsensitive walks the folder itself to
 * find a name's spelling on disk.
 */
#include "util/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "util/text.h"

namespace orvel {

namespace {

// Folding whole code points makes '?' stand for one character even when its UTF-8 form takes
// several bytes.
std::u32string FoldedCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) out += FoldCase(NextCodePoint(text, pos));
    return out;
}

// Keeps one backtrack point, the last '*'. On a mismatch it returns to just after that star and
// lets the star absorb one more name character. For "abxc" against "a*c", the star grows until "c"
// lines up. Trailing stars match the empty rest.
bool Matches(const std::u32string& name, const std::u32string& pattern) {
    size_t n = 0, p = 0;
    size_t starAt = std::u32string::npos, resumeAt = 0;  // last '*' and where its run ends
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

bool IsFolder(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // For an unknown type or a symbolic link, stat follows the link, so a link to a folder counts
    // as a folder.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info;
    return ::stat((folder + "/" + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Calls visit(name, isFolder) for each entry of the folder, in the file
// system's order; visit returns false to stop.
template <class Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
    // An empty folder means the current one.
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!visit(std::string_view(entry->d_name), *entry)) return;
    }
}

int ListEntries(const std::string& pattern, std::vector<std::string>& list, bool fullPaths, bool includeDots,
                bool files, bool folders) {
    size_t slash = pattern.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    // Only the last part is a pattern; the folder part is used as written and also becomes the
    // prefix of full paths.
    std::u32string namePattern = FoldedCodePoints(std::string_view(pattern).substr(prefix.size()));
    std::string folder = prefix.empty() ? "." : prefix;
    int added = 0;
    ForEachEntry(folder, [&](std::string_view name, const dirent& entry) {
        bool dots = name == "." || name == "..";
        if (dots && !includeDots) return true;
        // "." and ".." count as folders but, once includeDots allows them, pass whatever the files
        // and folders flags say.
        bool isFolder = dots || IsFolder(folder, entry);
        if (!dots && (isFolder ? !folders : !files)) return true;
        std::u32string folded = FoldedCodePoints(name);
        // The second test appends a dot to a dotless name, so "README" matches "*.*" and "*.".
        if (!Matches(folded, namePattern) &&
            !(folded.find(U'.') == std::u32string::npos && Matches(folded + U'.', namePattern)))
            return true;
        list.push_back(fullPaths ? prefix + std::string(name) : std::string(name));
        ++added;
        return true;
    });
    return added;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    std::u32string n = FoldedCodePoints(name), p = FoldedCodePoints(pattern);
    return Matches(n, p) || (n.find(U'.') == std::u32string::npos && Matches(n + U'.', p));
}

int ListFiles(const std::string& pattern, std::vector<std::string>& list, bool fullPaths, bool includeDots,
              bool includeFolders) {
    return ListEntries(pattern, list, fullPaths, includeDots, true, includeFolders);
}

int ListFilesByMasks(const std::string& patterns, std::vector<std::string>& list, bool fullPaths, bool includeDots,
                     bool includeFolders) {
    int added = 0;
    std::string_view rest = patterns;
    while (!rest.empty()) {
        size_t semicolon = rest.find(';');
        std::string_view one = Trim(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        if (!one.empty()) added += ListFiles(std::string(one), list, fullPaths, includeDots, includeFolders);
    }
    return added;
}

int ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths, bool includeDots) {
    // The count includes any names the list held before the call, unlike the other listing
    // functions.
    ListEntries(WithTrailingDelimiter(folder) + "*.*", list, fullPaths, includeDots, false, true);
    return static_cast<int>(list.size());
}

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    std::string prefix = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
    struct stat info;
    // The exact spelling is tried first with lstat, so a dangling symbolic link of that name is
    // still found.
    if (!name.empty() && ::lstat((prefix + name).c_str(), &info) == 0) return prefix + name;
    std::string found;
    ForEachEntry(folder, [&](std::string_view entryName, const dirent&) {
        // Stops at the first entry matching ignoring case, in readdir order.
        if (!SameText(entryName, name)) return true;
        found = prefix + std::string(entryName);
        return false;
    });
    return found;
}

}  // namespace orvel
