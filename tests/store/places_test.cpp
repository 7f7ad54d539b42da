// Where the program finds what ships with it, where it writes, and the demo
// companies an installed program offers at its first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "store/company_settings.h"
#include "store/demo_companies.h"
#include "util/errors.h"

namespace fs = std::filesystem;
using namespace orvel;
using namespace orvel::store;
using orvel::testing::ReadTextFile;
using orvel::testing::ScriptedUserInterface;
using orvel::testing::TempFolder;
using orvel::testing::WriteTextFile;

namespace {

// An environment variable set (or unset) for the object's lifetime.
class ScopedVariable {
public:
    // The old value is saved before anything changes, so that the destructor can restore it. With
    // no old value, the destructor unsets the variable.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The value is copied at once, because a later setenv may overwrite the text that getenv
        // points to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            // An overwrite flag of 1 replaces any value already set.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Copying is deleted because two copies would each restore the variable when destroyed.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals used here
    // do.
    const char* name_;
    // Empty when the variable was unset before, in which case the destructor unsets it again.
    std::optional<std::string> old_;
};

// A machine: a home with its per-user folders, and folders laid out as the
// build folder (bin/) and as an installation (usr/bin/, usr/share/orvel/).
struct Machine {
    // The body runs after every member below is initialized. The environment already points into
    // the folder when these directories are made.
    Machine() {
        fs::create_directories(folder / "build/bin");
        fs::create_directories(folder / "usr/bin");
        fs::create_directories(folder / "usr/share/orvel");
    }
    // Declared before the variables, so it is built before them and destroyed after them. HOME and
    // XDG_DATA_HOME are restored before the folder goes.
    TempFolder folder;
    // The home folder is not created here; only paths under it are compared.
    ScopedVariable home{"HOME", (folder / "home").string()};
    ScopedVariable dataHome{"XDG_DATA_HOME", (folder / "data").string()};
    std::string buildBin = (folder / "build/bin/").string();
    std::string installedBin = (folder / "usr/bin/").string();
    // The expected per-user folder: XDG_DATA_HOME followed by "Orvel/".
    std::string userFolder = (folder / "data/Orvel/").string();
};

}  // namespace

TEST(ProgramPlaces, BuildFolderWhenWritableElseThePerUserFolder) {
    Machine machine;
    // A program in usr/bin/ reads its shipped data from usr/share/orvel/. A program in the build
    // folder reads it from beside itself.
    const std::string installedData = (machine.folder / "usr/share/orvel/").string();
    struct Case {
        std::string program;
        bool writable;
        std::string data;
        std::string written;
    } cases[] = {
        {machine.buildBin, true, machine.buildBin, machine.buildBin},
        {machine.buildBin, false, machine.buildBin, machine.userFolder},
        // Installed, the program never writes into its own folders, even
        // where it could (run as root).
        {machine.installedBin, true, installedData, machine.userFolder},
        {machine.installedBin, false, installedData, machine.userFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + (c.writable ? " writable" : " read-only"));
        EXPECT_EQ(ProgramDataFolderOf(c.program), c.data);
        EXPECT_EQ(WritableProgramFolderOf(c.program, c.writable), c.written);
    }
    // Checked after the loop, so asking for the writable folder of a read-only or installed
    // program must have created the per-user folder.
    EXPECT_TRUE(fs::is_directory(machine.userFolder)) << "the per-user folder is made when answered";
}

TEST(ProgramPlaces, PerUserFolderFollowsXdgDataHomeElseHome) {
    Machine machine;
    EXPECT_EQ(UserDataFolder(), machine.userFolder);
    // The variable is unset, and then set to an empty text on the next step. Both fall back to
    // HOME/.local/share. Nested scoped variables are destroyed in reverse order, so the Machine
    // values come back last.
    ScopedVariable noDataHome("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(UserDataFolder(), (machine.folder / "home/.local/share/Orvel/").string());
    ScopedVariable emptyDataHome("XDG_DATA_HOME", "");
    EXPECT_EQ(UserDataFolder(), (machine.folder / "home/.local/share/Orvel/").string());
}

// ORVEL_INI points at a file that does not exist yet, so the first read finds no setting.
TEST(ProgramPlaces, BaseFolderIsTheSettingElseTheWritableFolder) {
    TempFolder folder;
    const std::string ini = (folder / "Orvel.ini").string();
    ScopedVariable iniFile("ORVEL_INI", ini);
    // This test program runs from the build folder, where it may write.
    EXPECT_EQ(ReadBaseFolder(), WritableProgramFolder());
    EXPECT_EQ(WritableProgramFolder(), ProgramFolder());
    // The answer gains a trailing slash that the setting lacked.
    WriteTextFile(ini, "[Iniciar]\nDiretorioBase=/srv/orvel\n");
    EXPECT_EQ(ReadBaseFolder(), "/srv/orvel/");
    // An empty DiretorioBase counts as no setting.
    WriteTextFile(ini, "[Iniciar]\nDiretorioBase=\n");
    EXPECT_EQ(ReadBaseFolder(), WritableProgramFolder());
}

namespace {

// Shipped demo companies ANS and PEQUENA, each a folder with a file.
struct DemoFixture : Machine {
    // ANS holds one file and PEQUENA holds two, so a copy can be checked for both its files and
    // its settings.
    DemoFixture() {
        WriteTextFile(folder / "demo/ANS/PlanoContas.DAT", "ans");
        WriteTextFile(folder / "demo/PEQUENA/PlanoContas.DAT", "pequena");
        WriteTextFile(folder / "demo/PEQUENA/Configuracoes.ini", "[Empresa]\nFantasia=Sorriso Pleno\n");
    }
    std::string demo = (folder / "demo/").string();
    // The answer to the next question is scripted here, and each prompt can later be read back
    // under the "ask: " prefix.
    ScriptedUserInterface ui;
};

// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DemoCompanies, OfferedOnlyWhenThePerUserBaseFolderHasNoCompany) {
    struct Case {
        const char* name;
        bool perUserBase;
        bool companyThere;
        bool demosShipped;
        bool answer;
        bool asked;
        bool created;
    } cases[] = {
        {"first start, yes", true, false, true, true, true, true},
        {"first start, no", true, false, true, false, true, false},
        {"a company already there", true, true, true, true, false, false},
        {"base folder set in Orvel.ini", false, false, true, true, false, false},
        {"no demo companies shipped", true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so no case sees another case's folders or answers.
        DemoFixture machine;
        // A base outside the per-user folder plays the part of a base set in Orvel.ini.
        const std::string base = c.perUserBase ? machine.userFolder : (machine.folder / "elsewhere/").string();
        // Any folder under Dados counts as a company already there.
        if (c.companyThere) fs::create_directories(fs::path(base) / "Dados/MINHA");
        // A folder that was never made stands for an installation without demo companies.
        const std::string demo = c.demosShipped ? machine.demo : (machine.folder / "nothing/").string();
        // An answer is scripted even where no question is expected. The empty prompt list then
        // shows that no question was asked.
        machine.ui.AnswerNext(c.answer);

        EXPECT_EQ(OfferDemoCompanies(base, demo), c.created);

        const auto asked = machine.ui.Calls("ask: ");
        if (c.asked) {
            ASSERT_EQ(asked.size(), 1u);
            // The prompt names the Dados folder under the base, and uses \r\n line breaks.
            EXPECT_EQ(asked[0], "ask: Nenhuma empresa foi encontrada em \"" + base +
                                    "Dados/\".\r\n\r\nDeseja criar as empresas de demonstração para conhecer o "
                                    "programa?");
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(fs::exists(fs::path(base) / "Dados/ANS"), c.created);
        if (c.created) {
            EXPECT_EQ(ReadTextFile(fs::path(base) / "Dados/PEQUENA/Configuracoes.ini"),
                      "[Empresa]\nFantasia=Sorriso Pleno\n");
            EXPECT_EQ(ReadTextFile(fs::path(base) / "Dados/ANS/PlanoContas.DAT"), "ans");
            // Dados holds exactly the two shipped companies, nothing more.
            EXPECT_EQ(Entries(fs::path(base) / "Dados"), (std::vector<std::string>{"ANS", "PEQUENA"}));
        }
    }
}

TEST(DemoCompanies, CopyKeepsACompanyThatIsThereAndLeavesNoHalfCompany) {
    DemoFixture machine;
    const std::string base = (machine.folder / "base/").string();
    WriteTextFile(fs::path(base) / "Dados/ANS/PlanoContas.DAT", "edited by the user");

    // ANS is already there, so only PEQUENA is copied, and the returned list names just the
    // companies copied.
    EXPECT_EQ(CopyDemoCompanies(base, {"ANS", "PEQUENA"}, machine.demo), std::vector<std::string>{"PEQUENA"});
    EXPECT_EQ(ReadTextFile(fs::path(base) / "Dados/ANS/PlanoContas.DAT"), "edited by the user");
    EXPECT_EQ(ReadTextFile(fs::path(base) / "Dados/PEQUENA/PlanoContas.DAT"), "pequena");

    // A company that cannot be copied leaves nothing behind in Dados.
    try {
        // FALTA is not among the shipped demo folders, so this copy fails.
        CopyDemoCompanies(base, {"FALTA"}, machine.demo);
        FAIL() << "no error";
    } catch (const Error& error) {
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with this text.
        EXPECT_EQ(std::string(error.what()).rfind("Não foi possível criar a empresa de demonstração \"FALTA\" em \"" +
                                                      base + "Dados/\"",
                                                  0),
                  0u)
            << error.what();
    }
    // The failed copy left no partial FALTA folder behind.
    EXPECT_EQ(Entries(fs::path(base) / "Dados"), (std::vector<std::string>{"ANS", "PEQUENA"}));
}
