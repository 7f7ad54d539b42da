// The backup and restore of a company as the program's commands make them:
// names and files taken, the overwrite question, volumes, the tables held
// against other programs, the messages of a failure with the company left as
// it was, and the other files of the company kept.
#include "backup/company_backup.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "archive_bytes.h"
#include "backup_test_support.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "company_fixture.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::testing;
namespace fs = std::filesystem;

namespace {

// Returns the exception's text, or an empty string when the body finishes. Only std::exception and
// its subclasses are caught.
std::string ErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Every file below the folder with its content.
std::vector<std::pair<std::string, std::string>> Contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const std::string& file : FilesBelow(folder)) all.emplace_back(file, ReadTextFile(folder / file));
    return all;
}

}  // namespace

TEST(CompanyBackup, NamesPlacesAndPatterns) {
    struct tm moment {};
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 0;
    moment.tm_mday = 31;
    moment.tm_hour = 17;
    moment.tm_min = 45;
    moment.tm_sec = 2;
    // tm_isdst of -1 lets mktime decide daylight time, so the expected name is the local clock
    // reading 2024-01-31 17:45:02.
    moment.tm_isdst = -1;
    EXPECT_EQ(backup::DefaultArchiveName("/base/", "001", mktime(&moment)), "/base/Backup/001/BackupOrvel20240131174502");
    EXPECT_EQ(backup::IncludePattern("/base/", "001"), "/base/Dados/001/*.*");
    // The exclude pattern drops files whose extension is three characters ending in k. The next
    // test shows "a.k" and "b.tk" are still taken.
    EXPECT_EQ(backup::ExcludePattern("/base/", "001"), "/base/Dados/001/*.??k");

    struct Case {
        const char* typed;
        const char* archive;
        const char* drive;
    };
    // BackupArchivePath trims spaces and replaces only the last extension with .bck. A bare or
    // drive-prefixed name goes under the given folder with backslashes turned into slashes.
    // DisketteDrive reports the drive in upper case only when it starts the name, so
    // "/pasta/A:copia" has none.
    const Case cases[] = {
        {"  /pasta/copia.zip ", "/pasta/copia.bck", ""},
        {"/pasta/copia", "/pasta/copia.bck", ""},
        {"/pasta/copia.tar.gz", "/pasta/copia.tar.bck", ""},
        {"copia.bck", "/ultima/copia.bck", ""},
        {"A:\\copia", "/ultima/A:/copia.bck", "A:"},
        {"b:\\dados\\x.zip", "/ultima/b:/dados/x.bck", "B:"},
        {"/pasta/A:copia", "/pasta/A:copia.bck", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backup::BackupArchivePath(c.typed, "/ultima"), c.archive) << c.typed;
        EXPECT_EQ(backup::DisketteDrive(c.typed), c.drive) << c.typed;
    }
    // A restore takes any extension.
    EXPECT_EQ(backup::TypedArchivePath(" A:\\copia.zip", "/ultima"), "/ultima/A:/copia.zip");
    // An empty name, one of spaces only, or a folder ending in a slash all throw the same message.
    for (const char* noName : {"", "   ", "/pasta/"})
        EXPECT_EQ(ErrorOf([&] { backup::BackupArchivePath(noName, "/ultima"); }), "Informe o nome do arquivo de back-up.");
}

TEST(CompanyBackup, TakesEveryFileDirectlyInTheFolderButThoseEndingInK) {
    TempFolder root;
    const fs::path company = root / "Dados" / "001";
    // The list mixes cases the pattern must keep: hidden files, extensions in any case ending in
    // k, and a file inside a subfolder, which is not directly in the company folder.
    for (const char* name : {"PlanoContas.DAT", "PlanoContas.dbk", "Velho.BAK", ".oculto", "nota.txt", "a.k", "b.tk",
                             "Sub/interno.txt"})
        WriteTextFile(company / name, name);
    std::vector<std::string> taken;
    for (const std::string& path : backup::FilesToBackUp(backup::IncludePattern(root.str(), "001"),
                                                         backup::ExcludePattern(root.str(), "001")))
        taken.push_back(fs::path(path).lexically_relative(company).string());
    std::sort(taken.begin(), taken.end());
    // "PlanoContas.dbk" and "Velho.BAK" fall to the exclude pattern in any case, and
    // "Sub/interno.txt" is skipped because only the folder itself is read.
    EXPECT_EQ(taken, (std::vector<std::string>{".oculto", "PlanoContas.DAT", "a.k", "b.tk", "nota.txt"}));
}

TEST(CompanyBackup, OverwriteQuestionVolumesAndDiskettes) {
    TempFolder root;
    const fs::path company = root / "Dados" / "001";
    WriteCompany(company, 20);
    // Three million random bytes do not compress, so with 1,400,000-byte volumes the archive needs
    // at least three files.
    const std::string attachment = RandomBytes(3000000);
    WriteTextFile(company / "Anexo.bin", attachment);
    ScriptedUserInterface ui;
    backup::BackupRequest request;
    request.relativeTo = (root / "Backup").string();
    request.include = backup::IncludePattern(root.str(), "001");
    request.exclude = backup::ExcludePattern(root.str(), "001");

    // "Não" to the question: nothing written, nothing remembered.
    request.archivePath = "existe.zip";
    WriteTextFile(root / "Backup" / "existe.bck", "antigo");
    ui.AnswerNext(false);
    std::vector<std::string> chosen;
    TBackupFile archive;
    // Refusing the question returns nullopt without calling the callback that receives the chosen
    // path.
    EXPECT_EQ(backup::BackupCompany(archive, request, [&](const std::string& path) { chosen.push_back(path); }),
              std::nullopt);
    EXPECT_EQ(ui.log, std::vector<std::string>{"ask: O arquivo \"" + (root / "Backup" / "existe.bck").string() +
                                               "\" já existe! Sobrescrever?"});
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(ReadTextFile(root / "Backup" / "existe.bck"), "antigo");

    struct Case {
        const char* typed;
        std::int32_t volumeSize;
        std::vector<std::string> dialogs;
        std::vector<std::string> volumes;
    };
    const std::string written = "information: O back-up foi gerado com sucesso!";
    // With no volume size the archive is one .bck. With a size, the earlier volumes are numbered
    // from .002 and the last takes .bck. A drive letter adds a warning before writing and an
    // ok/cancel request for each further disk.
    const Case cases[] = {
        {"inteira", 0, {written}, {"inteira.bck"}},
        {"volumes", 1400000, {written}, {"volumes.002", "volumes.003", "volumes.bck"}},
        {"A:\\disquete",
         0,
         {"warning: O Back-up será feito na unidade A:, insira um disco vazio e clique em OK!",
          "ok/cancel: Por favor, insira o disquete 2 e clique OK para continuar.",
          "ok/cancel: Por favor, insira o disquete 3 e clique OK para continuar.", written},
         {"A:/disquete.002", "A:/disquete.003", "A:/disquete.bck"}},
    };
    for (const Case& c : cases) {
        ui.log.clear();
        chosen.clear();
        TempFolder restored;
        request.archivePath = c.typed;
        request.volumeSize = c.volumeSize;
        TBackupFile archive;
        const auto path = backup::BackupCompany(archive, request, [&](const std::string& p) { chosen.push_back(p); });
        // Each run gets a fresh TBackupFile and restore folder, so volumes and events from earlier
        // cases cannot leak in.
        ASSERT_TRUE(path) << c.typed;
        EXPECT_EQ(chosen, std::vector<std::string>{*path}) << c.typed;
        EXPECT_EQ(ui.log, c.dialogs) << c.typed;
        std::vector<std::string> volumes;
        for (const std::string& file : FilesBelow(root / "Backup")) {
            // Keeps only this case's files by the stem before the first dot. For example
            // "volumes.002" gives "volumes", and "A:/disquete.002" gives "A:/disquete".
            if (!file.starts_with(c.volumes.front().substr(0, c.volumes.front().find('.')))) continue;
            volumes.push_back(file);
            if (c.volumes.size() > 1) {
                // Only split archives are size-checked, and each volume must fit within the
                // 1,400,000-byte limit.
                EXPECT_LE(fs::file_size(root / "Backup" / file), 1400000u) << file;
            }
        }
        EXPECT_EQ(volumes, c.volumes);
        // The archive title is the file name of the last volume that was written.
        EXPECT_EQ(ParseArchive(*path).title, fs::path(*path).filename().string());
        TBackupFile reader;
        // Four files come back: the chart, the annotations table, the settings and the attachment.
        // The attachment is restored as lower-case "anexo.bin" into the empty folder.
        ASSERT_EQ(backup::RestoreCompany(reader, *path, restored.path().string()).size(), 4u) << c.typed;
        EXPECT_EQ(ReadTextFile(restored / "anexo.bin"), attachment) << c.typed;
    }
}

TEST(CompanyBackup, ACompanyAnotherProgramHoldsIsRefusedAndWhatAKilledOneLeftIsSettledIntoTheArchive) {
    TempFolder root;
    const fs::path company = root / "Dados" / "001";
    WriteCompany(company, 50);
    // The request names root/copia as the archive, so a refused backup can be checked by the
    // absence of copia.bck.
    backup::BackupRequest request{(root / "copia").string(), root.str(), backup::IncludePattern(root.str(), "001"),
                                  backup::ExcludePattern(root.str(), "001")};
    {
        // The holder posts accounts 51 to 60 and keeps the chart open. It is killed when this
        // block ends.
        ChartHolder holder(company, 51, 10);
        ASSERT_TRUE(holder.ready());
        TBackupFile archive;
        // The refusal joins a company-level sentence and the table's own message with CRLF.
        EXPECT_EQ(ErrorOf([&] { backup::BackupCompany(archive, request); }),
                  "A empresa está aberta em outra cópia do Orvel (ou em outro programa) e o back-up não pode ser "
                  "gerado agora.\r\nO arquivo \"PlanoContas.DAT\" está em uso por outro programa ou janela e não "
                  "pode ser aberto agora.");
        EXPECT_FALSE(fs::exists(root / "copia.bck"));
    }
    // What a program killed while writing leaves: an older version's log
    // holding its last accounts, or a half-done transaction's journal.
    for (const std::string companion : {"-wal", "-journal"}) {
        SCOPED_TRACE(companion);
        // Both runs expect accounts 1 to 80: 1 to 50 written, 51 to 60 by the holder, and 61 to 80
        // from the log. The journal's 81 to 100 never appear because the journal undoes them.
        const int first = companion == "-wal" ? 61 : 81;  // a journal's accounts are rolled back
        LeaveKilledWriterTraces(company, first, first + 19, companion);
        request.archivePath = (root / ("copia" + companion)).string();
        TBackupFile archive;
        ASSERT_TRUE(backup::BackupCompany(archive, request));
        std::vector<std::string> members;
        for (const ParsedMember& member : ParseArchive(request.archivePath + ".bck").members)
            members.push_back(fs::path(member.name).filename().string());
        // Only the list member and the three lowered company files are archived. No -wal or
        // -journal member goes in, so the log's rows are already inside the archived chart.
        EXPECT_EQ(members, (std::vector<std::string>{"FILE:LIST", "auxiliar.dat", "configuracoes.ini", "planocontas.dat"}));
        TBackupFile reader;
        backup::RestoreCompany(reader, request.archivePath + ".bck", (root / ("restaurada" + companion)).string());
        EXPECT_EQ(Names(root / ("restaurada" + companion)), NamesUpTo(80));
    }
}

TEST(CompanyRestore, AFailureSaysSoAndLeavesTheCompanyAsItWas) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 30);
    const fs::path archive = Backup(source, root / "a.bck");
    const fs::path company = root / "Dados" / "EMP";
    WriteCompany(company, 5);
    WriteTextFile(company / "nota.txt", "minha");
    const auto before = Contents(company);

    ArchiveBuilder damaged;
    // A header followed by a member whose data is four raw bytes yields "Tipo de arquivo
    // inválido".
    damaged.Header().Member("c:\\dados\\emp\\nota.txt").Raw("XXXX");
    damaged.Save(root / "estragado.bck");
    const fs::path cut = root / "cortado.bck";
    fs::copy_file(archive, cut);
    // Dropping the last 100 bytes cuts the final member short, which reports "Erro ao ler o
    // pacote".
    fs::resize_file(cut, fs::file_size(archive) - 100);

    const std::string failed = "Falhou ao restaurar o arquivo ou o usuário cancelou a operação!\r\n";
    const std::string unchanged = "\r\nNenhum arquivo da empresa foi alterado.";
    struct Case {
        const char* what;
        fs::path archive;
        bool stop;
        std::string message;
    };
    // A stopped or missing archive has no specific error between the failure line and the closing
    // sentence, so no extra CRLF appears there.
    const Case cases[] = {
        {"damaged", root / "estragado.bck", false, failed + "Tipo de arquivo inválido" + unchanged},
        {"cut short", cut, false, failed + "Erro ao ler o pacote" + unchanged},
        {"stopped", archive, true, failed + "Nenhum arquivo da empresa foi alterado."},
        {"missing", root / "nada.bck", false, failed + "Nenhum arquivo da empresa foi alterado."},
    };
    for (const Case& c : cases) {
        TBackupFile reader;
        if (c.stop)
            reader.OnProgress = [](TBackupFile&, const std::string& file, int, bool& go) { go = file.empty(); };
        EXPECT_EQ(ErrorOf([&] { backup::RestoreCompany(reader, c.archive.string(), company.string()); }), c.message)
            << c.what;
        EXPECT_EQ(Contents(company), before) << c.what;
        // No staging folder may be left beside the company after any failure.
        EXPECT_EQ(EntriesIn(root / "Dados"), std::vector<std::string>{"EMP"}) << c.what << ": no staging folder left";
    }

    // The holder adds account 6 and keeps the chart open, so the restore has to be refused.
    ChartHolder holder(company, 6, 1);
    ASSERT_TRUE(holder.ready());
    TBackupFile reader;
    EXPECT_EQ(ErrorOf([&] { backup::RestoreCompany(reader, archive.string(), company.string()); }),
              "A empresa está aberta em outra cópia do Orvel (ou em outro programa) e não pode ser restaurada "
              "agora.\r\nO arquivo \"PlanoContas.DAT\" está em uso por outro programa ou janela e não pode ser aberto "
              "agora.");
    holder.Kill();
    // After the kill the chart still holds 1 to 6. The refused restore replaced nothing, and the
    // holder's posted row stayed.
    EXPECT_EQ(Names(company), NamesUpTo(6));
}

TEST(CompanyRestore, OtherFilesAndSubfoldersStayAndWhatKilledRestoresLeftGoes) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 30);
    WriteTextFile(source / "nota.txt", "do back-up");
    const fs::path archive = Backup(source, root / "a.bck");
    const fs::path data = root / "Dados";
    const fs::path company = data / "EMP";
    WriteCompany(company, 5);
    WriteTextFile(company / "Nota.TXT", "minha");
    WriteTextFile(company / "Anexos" / "contrato.pdf", "pdf");
    // A symbolic link and a subfolder must survive the restore untouched.
    fs::create_symlink("Anexos/contrato.pdf", company / "atalho");
    // Left by killed restores: a staging folder and an old folder put aside;
    // another restore's at work, and another company's.
    WriteTextFile(data / ".EMP.restauracao-aaaaaa" / "planocontas.dat", "meio");
    WriteTextFile(data / ".EMP.restauracao-bbbbbb.anterior" / "PlanoContas.DAT", "velho");
    WriteTextFile(data / ".EMP.restauracao-cccccc" / "x", "em curso");
    WriteTextFile(data / ".OUTRA.restauracao-dddddd" / "x", "de outra");
    // An exclusive flock marks this staging folder as in use by another restore, so it has to be
    // kept.
    const int atWork = open((data / ".EMP.restauracao-cccccc").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(atWork, LOCK_EX | LOCK_NB), 0);

    TBackupFile reader;
    // The returned paths use the spelling already in the folder, such as "Nota.TXT", and come back
    // sorted.
    EXPECT_EQ(backup::RestoreCompany(reader, archive.string(), company.string()),
              (std::vector<std::string>{(company / "Auxiliar.DAT").string(), (company / "Configuracoes.ini").string(),
                                        (company / "Nota.TXT").string(), (company / "PlanoContas.DAT").string()}));
    close(atWork);
    EXPECT_EQ(Names(company), NamesUpTo(30));
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"Anexos/contrato.pdf", "Auxiliar.DAT", "Configuracoes.ini",
                                                             "Nota.TXT", "PlanoContas.DAT", "atalho"}));
    EXPECT_EQ(ReadTextFile(company / "Nota.TXT"), "do back-up");
    EXPECT_EQ(fs::read_symlink(company / "atalho"), "Anexos/contrato.pdf");
    // Only the locked staging folder and the other company's folder remain next to the company.
    EXPECT_EQ(EntriesIn(data), (std::vector<std::string>{".EMP.restauracao-cccccc", ".OUTRA.restauracao-dddddd", "EMP"}));

    // A company folder put aside by a restore killed before the new one took
    // its place comes back first.
    fs::rename(company, data / ".EMP.restauracao-eeeeee.anterior");
    WriteTextFile(data / ".EMP.restauracao-eeeeee.anterior" / "so-minha.txt", "fica");
    ASSERT_TRUE(backup::RestoreCompany(reader, archive.string(), company.string()).size() == 4);
    EXPECT_EQ(ReadTextFile(company / "so-minha.txt"), "fica");
    EXPECT_EQ(ReadTextFile(company / "Anexos" / "contrato.pdf"), "pdf");
}
