/*
 * Exercises the folder-listing helpers against a real temporary folder: Windows-style wildcard
 * matching, listing files by one pattern or by a semicolon-separated list of masks, listing
 * subfolders, and finding a file whose name differs only in case. The FilesTest fixture builds the
 * same tree before each test: six files, two folders and a symbolic link to one of them. Results
 * are sorted before comparison unless the order is what the test checks. Returned counts are also
 * checked against the expected lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/temp_folder.h"
#include "util/files.h"

using orvel::testing::TempFolder;
using orvel::testing::WriteTextFile;
using Names = std::vector<std::string>;

namespace {

// Takes the list by value and sorts that copy, so order-insensitive comparisons leave the caller's
// list untouched.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A data folder with table files in several spellings, other files and two
// company folders.
class FilesTest : public ::testing::Test {
protected:
    TempFolder folder;
    // The patterns below append names and wildcards directly to root, so the function under test
    // sees the folder followed by a name.
    std::string root = folder.str();
    void SetUp() override {
        // The spellings differ in case and in accents. x.DAT.bak has .DAT only in the middle, so
        // it must not match *.DAT. README has no extension at all.
        for (const char* name : {"PlanoContas.DAT", "Auxiliar.dat", "notes.txt", "README", "Ação.DAT", "x.DAT.bak"})
            WriteTextFile(folder / name, "x");
        std::filesystem::create_directory(folder / "ABC");
        std::filesystem::create_directory(folder / "def.d");
        // link points at ABC. It is listed with the folders and, since it is not a regular file,
        // left out of plain file listings.
        std::filesystem::create_directory_symlink(folder / "ABC", folder / "link");
    }
};

}  // namespace

// Each row holds a name, a pattern and the expected result. '*.' matches only names without a dot,
// while '*.*' still matches README. '?' stands for exactly one character. An empty pattern matches
// nothing, but '*' matches the empty name. In aaab against *a?b the star must stop after the first
// 'a' so that 'a?b' can match 'aab'.
TEST(MatchesWildcard, AsOnWindows) {
    struct Case {
        const char *name, *pattern;
        bool want;
    } cases[] = {
        {"PlanoContas.DAT", "*.dat", true},   {"planocontas.dat", "PLANOCONTAS.DAT", true},
        {"PlanoContas.DAT", "*.DA", false},   {"x.DAT.bak", "*.DAT", false},
        {"README", "*.*", true},              {"README", "*.", true},
        {"notes.txt", "*.", false},           {"README", "READ??", true},
        {"README", "READ?", false},           {"AÇÃO.dat", "ação.*", true},
        {"a.b.c", "*.c", true},               {"abc", "a*b*c", true},
        {"abc", "a*b*d", false},              {"", "*", true},
        {"abc", "", false},                   {"aaab", "*a?b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(orvel::MatchesWildcard(c.name, c.pattern), c.want) << c.name << " ~ " << c.pattern;
}

// The three flags are full paths, dot entries and folders. Folders, dots and the link appear only
// with their flag on. A pattern inside a missing folder gives an empty list and zero rather than
// an error. The return value must equal the number of names appended.
TEST_F(FilesTest, ListFilesOptions) {
    struct Case {
        std::string pattern;
        bool fullPaths, dots, folders;
        Names want;
    } cases[] = {
        {root + "*.DAT", false, false, false, {"Auxiliar.dat", "PlanoContas.DAT", "Ação.DAT"}},
        {root + "*.dat", true, false, false, {root + "Auxiliar.dat", root + "PlanoContas.DAT", root + "Ação.DAT"}},
        {root + "*.*", false, false, false, {"Auxiliar.dat", "PlanoContas.DAT", "README", "notes.txt", "x.DAT.bak", "Ação.DAT"}},
        {root + "*", false, true, true,
         {".", "..", "ABC", "Auxiliar.dat", "PlanoContas.DAT", "README", "def.d", "link", "notes.txt", "x.DAT.bak",
          "Ação.DAT"}},
        {root + "*.d", false, false, true, {"def.d"}},
        {root + "*.d", false, false, false, {}},
        {root + "açÃo.dat", false, false, false, {"Ação.DAT"}},
        {root + "missing/*.*", false, true, true, {}},
    };
    for (const auto& c : cases) {
        Names got;
        int added = orvel::ListFiles(c.pattern, got, c.fullPaths, c.dots, c.folders);
        EXPECT_EQ(Sorted(got), Sorted(c.want)) << c.pattern;
        EXPECT_EQ(added, static_cast<int>(c.want.size())) << c.pattern;
    }
}

// Plain listing must keep the order the directory iterator yields rather than sort it. The
// expectation comes from the same iterator, filtered to regular files, which drops both folders
// and the link.
TEST_F(FilesTest, ListsInTheFileSystemsOrder) {
    Names expected;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.is_regular_file()) expected.push_back(entry.path().filename().string());
    Names got;
    orvel::ListFiles(root + "*", got);
    EXPECT_EQ(got, expected);
}

TEST_F(FilesTest, ListFilesByMasksAddsToTheList) {
    Names list{"kept"};
    // Masks are split on ';', with surrounding spaces trimmed and empty masks skipped; a mask that
    // matches nothing adds nothing. The result counts only the appended names (three .dat files
    // plus README gives 4), not the whole list.
    int added = orvel::ListFilesByMasks(root + "*.dat ; ; " + root + "README;" + root + "none.*", list, true);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(Sorted(list), Sorted({"kept", root + "Auxiliar.dat", root + "PlanoContas.DAT", root + "Ação.DAT",
                                    root + "README"}));
}

// Here the return value is the size of the whole list after appending. 'kept' plus ABC, def.d and
// link gives 4. With dots and full paths on an empty list, the total is 5.
TEST_F(FilesTest, ListSubfoldersCountsTheWholeList) {
    Names list{"kept"};
    EXPECT_EQ(orvel::ListSubfolders(folder.path().string(), list), 4);  // without a trailing '/'
    EXPECT_EQ(Sorted(list), Sorted({"kept", "ABC", "def.d", "link"}));
    Names full;
    EXPECT_EQ(orvel::ListSubfolders(root, full, true, true), 5);
    EXPECT_EQ(Sorted(full), Sorted({root + ".", root + "..", root + "ABC", root + "def.d", root + "link"}));
    Names none;
    EXPECT_EQ(orvel::ListSubfolders(root + "missing", none), 0);
}

// The lookup returns the full path with the entry's real spelling. It folds accented letters too
// and also finds folders. It returns an empty string for a partial name, an empty name or a
// missing folder.
TEST_F(FilesTest, FindFileCaseInsensitive) {
    struct Case {
        std::string name, want;
    } cases[] = {
        {"planocontas.dat", root + "PlanoContas.DAT"},
        {"PlanoContas.DAT", root + "PlanoContas.DAT"},
        {"AÇÃO.dat", root + "Ação.DAT"},
        {"abc", root + "ABC"},
        {"Plano", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(orvel::FindFileCaseInsensitive(folder.path().string(), c.name), c.want) << c.name;
    // The exact spelling wins when several spellings exist.
    WriteTextFile(folder / "auxiliar.DAT", "y");
    // auxiliar.DAT now sits beside Auxiliar.dat, and asking for the exact spelling must return it
    // rather than the other match.
    EXPECT_EQ(orvel::FindFileCaseInsensitive(root, "auxiliar.DAT"), root + "auxiliar.DAT");
    EXPECT_EQ(orvel::FindFileCaseInsensitive(root + "missing", "x"), "");
}
