/*
 * Tests IniFile against real files in a temporary folder. It covers case-insensitive lookups,
 * typed reads with defaults, writes that touch only their own lines, deletion, keeping encoding
 * and line endings, and seeing changes other writers made. It also covers atomic creation, error
 * reporting, the free ReadIni/WriteIni functions and where SettingsFilePath puts bare names. Each
 * fixture test starts by writing kCompanySettings afresh, so all of them start from the same text.
 * Expected file contents are compared byte for byte, so a write that reformats anything else
 * fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/temp_folder.h"
#include "util/errors.h"
#include "util/inifile.h"

using orvel::IniFile;
using orvel::testing::ReadTextFile;
using orvel::testing::TempFolder;
using orvel::testing::WriteTextFile;

namespace {

// The sample holds these cases on purpose: a comment line, spaces around '=', quoted values, a
// number followed by letters, a '$' hex value and an empty value. It also has a key repeated
// within [Iniciar] and a later section, [iniciar], that differs only in case.
const char* kCompanySettings =
    "; settings of the company\n"
    "[Empresa]\n"
    "Razao=Operadora Exemplo S/A\n"
    "Fantasia = Exemplo \n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "\n"
    "[Iniciar]\n"
    "JanelaSéculo=30\n"
    "Codigo=ABC\n"
    "Broken=12abc\n"
    "Hex=$1F\n"
    "Cor=-2147483633\n"
    "Empty=\n"
    "Flag=2\n"
    "Off=0\n"
    "Word=yes\n"
    "Codigo=second one is never read\n"
    "[Plano]\n"
    "EmptyMask=0.0.0.0.0.9.00.0.0.0.00.0000\n"
    "[iniciar]\n"
    "Codigo=repeated section is never read\n";

class IniFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path file = folder / "Configuracoes.ini";
    void SetUp() override { WriteTextFile(file, kCompanySettings); }
};

}  // namespace

// A read uses the first matching section and the first matching key inside it, so the repeated
// Codigo line and the lower-case [iniciar] are never reached. An empty value counts as present and
// is returned instead of the default.
TEST_F(IniFileTest, ReadsWithDefaultsIgnoringCase) {
    IniFile ini(file.string());
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Empresa", "Razao", "Operadora Exemplo S/A"},
        {"EMPRESA", "razao", "Operadora Exemplo S/A"},
        {"Empresa", "Fantasia", "Exemplo"},       // trimmed
        {"Empresa", "Quoted", "  spaced  "},      // quotes removed
        {"Empresa", "Single", "x"},
        {"Iniciar", "JANELASÉCULO", "30"},        // accented letters fold too
        {"iniciar", "janelaséculo", "30"},
        {"Iniciar", "Codigo", "ABC"},             // first key and first section win
        {"Iniciar", "Empty", ""},                 // present but empty: not the default
        {"Iniciar", "Missing", "default"},
        {"Missing", "Codigo", "default"},
        {"Plano", "EmptyMask", "0.0.0.0.0.9.00.0.0.0.00.0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.want) << c.section << "/" << c.key;
}

// ReadInteger gives the default when the text is not a whole integer: 12abc, an empty value and
// yes all give 50, while $1F reads as 31. ReadBool treats 2 as true and 0 as false. For a
// non-number such as yes it keeps whatever default it was given.
TEST_F(IniFileTest, NumbersThatAreNotNumbersReadAsTheDefault) {
    IniFile ini(file.string());
    struct Case {
        const char* key;
        int want;
    } cases[] = {
        {"JanelaSéculo", 30}, {"Broken", 50}, {"Hex", 31}, {"Cor", -2147483633},
        {"Empty", 50},        {"Word", 50},   {"Missing", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("Iniciar", c.key, 50), c.want) << c.key;

    struct BoolCase {
        const char* key;
        bool defaultValue, want;
    } bools[] = {
        {"Flag", false, true}, {"Off", true, false}, {"Word", true, true},
        {"Word", false, false}, {"Missing", true, true}, {"Missing", false, false},
    };
    for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("Iniciar", c.key, c.defaultValue), c.want) << c.key;
}

// ValueExists looks only inside the named section. ReadSection lists key names in file order with
// their own spelling. ReadSections lists every header as written, so Iniciar and iniciar both
// appear even though reads reach only the first.
TEST_F(IniFileTest, AnswersWhatExists) {
    IniFile ini(file.string());
    EXPECT_TRUE(ini.SectionExists("plano"));
    EXPECT_FALSE(ini.SectionExists("Cores"));
    EXPECT_TRUE(ini.ValueExists("Iniciar", "empty"));
    EXPECT_FALSE(ini.ValueExists("Iniciar", "Razao"));
    EXPECT_EQ(ini.ReadSection("EMPRESA"), (std::vector<std::string>{"Razao", "Fantasia", "Quoted", "Single"}));
    EXPECT_TRUE(ini.ReadSection("Cores").empty());
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Empresa", "Iniciar", "Plano", "iniciar"}));
}

// A file in a folder that does not exist reads as empty, and reading must not create that folder.
TEST(IniFile, MissingFileReadsAsDefaults) {
    TempFolder folder;
    IniFile ini((folder / "none" / "Orvel.ini").string());
    EXPECT_EQ(ini.ReadString("Iniciar", "Codigo", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Iniciar", "JanelaSéculo", 50), 50);
    EXPECT_FALSE(ini.SectionExists("Iniciar"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "none"));  // reading creates nothing
}

// A new key goes after the section's last key line, before any trailing blank line. A new section
// is appended after a blank line. Comments, spacing around '=' and the second Codigo line all stay
// exactly as they were.
TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLines) {
    IniFile ini(file.string());
    ini.WriteString("iniciar", "CODIGO", "XYZ");       // existing key keeps its spelling
    ini.WriteInteger("Iniciar", "Novo", -5);            // new key after the section's last key
    ini.WriteBool("Empresa", "Ativa", true);            // before the blank line that ends the section
    ini.WriteBool("Cores", "Usar", false);              // new section at the end
    EXPECT_EQ(ReadTextFile(file),
              "; settings of the company\n"
              "[Empresa]\n"
              "Razao=Operadora Exemplo S/A\n"
              "Fantasia = Exemplo \n"
              "Quoted=\"  spaced  \"\n"
              "Single='x'\n"
              "Ativa=1\n"
              "\n"
              "[Iniciar]\n"
              "JanelaSéculo=30\n"
              "Codigo=XYZ\n"
              "Broken=12abc\n"
              "Hex=$1F\n"
              "Cor=-2147483633\n"
              "Empty=\n"
              "Flag=2\n"
              "Off=0\n"
              "Word=yes\n"
              "Codigo=second one is never read\n"
              "Novo=-5\n"
              "[Plano]\n"
              "EmptyMask=0.0.0.0.0.9.00.0.0.0.00.0000\n"
              "[iniciar]\n"
              "Codigo=repeated section is never read\n"
              "\n"
              "[Cores]\n"
              "Usar=0\n");
}

// Along with both [Iniciar] variants, the blank line before them stays with [Empresa], as the
// expected text shows.
TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    IniFile ini(file.string());
    ini.DeleteKey("Iniciar", "codigo");  // both lines of the key go
    EXPECT_FALSE(ini.ValueExists("Iniciar", "Codigo"));
    ini.EraseSection("INICIAR");  // both sections of the name go
    EXPECT_FALSE(ini.SectionExists("Iniciar"));
    // A missing section is not an error, and this call must leave the file unchanged.
    ini.DeleteKey("Missing", "Key");
    EXPECT_EQ(ReadTextFile(file),
              "; settings of the company\n"
              "[Empresa]\n"
              "Razao=Operadora Exemplo S/A\n"
              "Fantasia = Exemplo \n"
              "Quoted=\"  spaced  \"\n"
              "Single='x'\n"
              "\n"
              "[Plano]\n"
              "EmptyMask=0.0.0.0.0.9.00.0.0.0.00.0000\n");
}

// Each value is written and then read through a fresh IniFile, so the text on disk must
// round-trip. Leading and trailing spaces, quotes, '=', ';' and tabs must survive the reader's
// trimming and unquoting. A line break cannot be kept: it becomes a space, both in memory and on
// disk.
TEST(IniFile, WrittenValuesReadBackUnchanged) {
    TempFolder folder;
    IniFile ini((folder / "a.ini").string());
    const char* values[] = {"plain", "  leading and trailing  ", "\"quoted\"", "'single'", "a=b;c", "", "Razão Social",
                            "\"", "tab\t"};
    for (const char* v : values) {
        ini.WriteString("S", "K", v);
        EXPECT_EQ(IniFile((folder / "a.ini").string()).ReadString("S", "K", "?"), v) << v;
    }
    ini.WriteString("S", "K", "two\nlines");
    EXPECT_EQ(ini.ReadString("S", "K", "?"), "two lines");
    EXPECT_EQ(ReadTextFile(folder / "a.ini"), "[S]\nK=two lines\n");
}

// A file that starts with a byte order mark and uses CRLF keeps both after a write, and the added
// line uses CRLF too.
TEST(IniFile, KeepsLineEndingAndByteOrderMark) {
    TempFolder folder;
    WriteTextFile(folder / "w.ini", "\xEF\xBB\xBF[A]\r\nx=1\r\n");
    IniFile ini((folder / "w.ini").string());
    EXPECT_EQ(ini.ReadInteger("a", "X", 0), 1);
    ini.WriteString("A", "y", "2");
    EXPECT_EQ(ReadTextFile(folder / "w.ini"), "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n");
}

// The file is written in Windows-1252 bytes, yet key and value are found by their UTF-8 spellings.
// The first write saves the whole file as UTF-8 and keeps the CRLF endings.
TEST(IniFile, ReadsWindows1252AndWritesUtf8) {
    TempFolder folder;
    WriteTextFile(folder / "c.ini", "[Empresa]\r\nRaz\xE3o=Associa\xE7\xE3o M\xE9" "dica\r\n");
    IniFile ini((folder / "c.ini").string());
    EXPECT_EQ(ini.ReadString("EMPRESA", "RAZÃO", ""), "Associação Médica");
    ini.WriteString("Empresa", "Email", "a@b");
    EXPECT_EQ(ReadTextFile(folder / "c.ini"), "[Empresa]\r\nRazão=Associação Médica\r\nEmail=a@b\r\n");
}

// Two objects share one file, and each read and write reloads from disk first. So first sees the
// key second wrote, first's write keeps a, and second sees c appended by hand.
TEST(IniFile, SeesChangesMadeByOthersBeforeReadingOrWriting) {
    TempFolder folder;
    std::string name = (folder / "o.ini").string();
    IniFile first(name), second(name);
    EXPECT_EQ(first.ReadString("S", "a", "-"), "-");
    second.WriteString("S", "a", "1");
    EXPECT_EQ(first.ReadString("S", "a", "-"), "1");
    first.WriteString("S", "b", "2");  // must not lose the other's key
    WriteTextFile(name, ReadTextFile(name) + "c=3\n");
    EXPECT_EQ(second.ReadSection("S"), (std::vector<std::string>{"a", "b", "c"}));
}

// With no open file, the free function creates both missing folder levels and the file in one
// call. Counting the folder's entries checks that the replace leaves nothing else behind.
TEST(IniFile, WriteCreatesFileAndFoldersAtomically) {
    TempFolder folder;
    auto path = folder / "new" / "deeper" / "Orvel.ini";
    orvel::WriteIniString(nullptr, path.string(), "Iniciar", "ABC", "Codigo");
    EXPECT_EQ(ReadTextFile(path), "[Iniciar]\nCodigo=ABC\n");
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A path under a plain file cannot be created, so the write must raise orvel::Error with this
// exact message. Afterwards the value must not be readable from memory either.
TEST(IniFile, FailedWriteRaises) {
    TempFolder folder;
    WriteTextFile(folder / "plain-file", "not a folder");
    auto path = folder / "plain-file" / "x.ini";
    IniFile ini(path.string());
    try {
        ini.WriteString("S", "k", "new");
        ADD_FAILURE() << "no error";
    } catch (const orvel::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
    }
    EXPECT_EQ(ini.ReadString("S", "k", "none"), "none");
}

// With a null IniFile pointer the free functions open the named file. Given an open IniFile, they
// use it and ignore the name. The argument order is section, then default or value, then key.
TEST(IniFile, ProgramCallsUseTheOpenFileOrTheNamedOne) {
    TempFolder folder;
    std::string name = (folder / "p.ini").string();
    orvel::WriteIniInteger(nullptr, name, "Cores", 255, "ANS");
    orvel::WriteIniBool(nullptr, name, "Export", true, "Nome");
    EXPECT_EQ(orvel::ReadIniString(nullptr, name, "cores", "", "ans"), "255");
    EXPECT_EQ(orvel::ReadIniInteger(nullptr, name, "Cores", 0, "ANS"), 255);
    EXPECT_TRUE(orvel::ReadIniBool(nullptr, name, "Export", false, "NOME"));

    IniFile open(name);
    orvel::WriteIniString(&open, "ignored-when-a-file-is-given", "Iniciar", "X", "Codigo");
    EXPECT_EQ(orvel::ReadIniString(&open, "", "Iniciar", "", "Codigo"), "X");
    EXPECT_EQ(orvel::ReadIniString(nullptr, name, "Iniciar", "", "Codigo"), "X");
    EXPECT_FALSE(std::filesystem::exists("ignored-when-a-file-is-given"));
}

// SettingsFilePath keeps a path that names a folder as it is. A bare name goes under Orvel in
// XDG_CONFIG_HOME. Orvel.ini, in any letter case, is replaced by ORVEL_INI while that variable is
// set. The write shows that the free functions resolve bare names the same way, and unsetting the
// variables keeps later tests unaffected.
TEST(IniFile, BareNamesLiveInThePerMachineFolder) {
    TempFolder folder;
    std::string explicitFile = (folder / "chosen.ini").string();
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("ORVEL_INI", explicitFile.c_str(), 1);
    EXPECT_EQ(orvel::SettingsFilePath("Orvel.ini"), explicitFile);
    EXPECT_EQ(orvel::SettingsFilePath("ORVEL.INI"), explicitFile);
    EXPECT_EQ(orvel::SettingsFilePath("Other.ini"), folder.path().string() + "/Orvel/Other.ini");
    EXPECT_EQ(orvel::SettingsFilePath("/data/x/Configuracoes.ini"), "/data/x/Configuracoes.ini");
    unsetenv("ORVEL_INI");
    EXPECT_EQ(orvel::SettingsFilePath("Orvel.ini"), folder.path().string() + "/Orvel/Orvel.ini");
    orvel::WriteIniString(nullptr, "Orvel.ini", "Iniciar", "1", "Codigo");
    EXPECT_EQ(ReadTextFile(folder / "Orvel" / "Orvel.ini"), "[Iniciar]\nCodigo=1\n");
    unsetenv("XDG_CONFIG_HOME");
}
