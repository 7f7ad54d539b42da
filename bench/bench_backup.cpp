// Backup and restore of a generated ~50 MB company folder against raw zlib on
// the same 16384-byte blocks, in the same run. Read each X beside
// X_Baseline. Gzip9 and Pigz9 run the command-line tools on the same bytes.
//   build/bin/bench_backup --benchmark_filter=Backup
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_file.h"

namespace fs = std::filesystem;
using orvel::TBackupFile;

namespace {

constexpr int kBlock = TBackupFile::kBlockSize;
constexpr int kPage = 4096;

const char* const kWords[] = {
    "conta",      "ativo",     "passivo",   "receita",    "despesa",   "contraprestação", "saúde",
    "operadora",  "plano",     "provisão",  "sinistro",   "eventos",   "indenizáveis",    "assistência",
    "médico",     "hospitalar", "odontológico", "registro", "débito",    "crédito",         "circulante",
    "realizável", "longo",     "prazo",     "aplicações", "financeiras", "garantidoras",  "técnicas",
    "patrimônio", "líquido",   "resultado", "exercício",  "tributos",  "a recolher",      "ANS",
};

// A page of a table file: a small header, cell pointers, then records of a
// chart (classification, name, comments) from the end of the page, with the
// free space between them left as zeros.
void AppendTablePage(std::string& out, std::mt19937& random, std::uint32_t& code) {
    std::string page(kPage, '\0');
    page[0] = 0x0D;
    size_t end = kPage;
    int cells = 0;
    for (;;) {
        std::string record;
        record += static_cast<char>(random() % 8 + 2);
        record += std::to_string(code++);
        record += '\x1F';
        for (int level = 0, levels = static_cast<int>(random() % 9) + 3; level < levels; ++level) {
            record += std::to_string(random() % 10);
        }
        record += '\x1F';
        for (int w = 0, words = static_cast<int>(random() % 24) + 4; w < words; ++w) {
            record += kWords[random() % std::size(kWords)];
            record += ' ';
        }
        record += random() % 2 ? 'D' : 'C';
        if (end < 12 + 2 * (cells + 1) + record.size() + 200) break;
        end -= record.size();
        page.replace(end, record.size(), record);
        page[12 + 2 * cells] = static_cast<char>(end & 0xFF);
        page[13 + 2 * cells] = static_cast<char>(end >> 8);
        ++cells;
    }
    page[3] = static_cast<char>(cells);
    out += page;
}

struct Company {
    std::string folder;
    std::vector<std::string> files;
    std::int64_t bytes = 0;
};

// The company folder, made once per run: table files of chart-like pages and
// some incompressible attachments, about 50 MB in all.
const Company& TheCompany() {
    static Company company = [] {
        Company c;
        c.folder = (fs::temp_directory_path() / ("orvel-bench-backup-" + std::to_string(getpid()))).string();
        fs::create_directories(c.folder + "/Dados");
        std::mt19937 random(2024);
        std::uint32_t code = 1;
        const std::pair<const char*, int> tables[] = {{"PlanoContas.DAT", 20}, {"Auxiliar.DAT", 9},
                                                      {"Plano.DAT", 7},        {"Comentarios.DAT", 8},
                                                      {"Empresa.DAT", 1},      {"PlanoContas.IDX", 1}};
        for (const auto& [name, megabytes] : tables) {
            std::string bytes;
            while (bytes.size() < static_cast<size_t>(megabytes) << 20) AppendTablePage(bytes, random, code);
            std::ofstream(c.folder + "/Dados/" + name, std::ios::binary) << bytes;
        }
        for (const char* name : {"Anexos.zip", "Logotipo.jpg"}) {
            std::string bytes(2500000, '\0');
            for (auto& b : bytes) b = static_cast<char>(random());
            std::ofstream(c.folder + "/Dados/" + name, std::ios::binary) << bytes;
        }
        for (const auto& entry : fs::directory_iterator(c.folder + "/Dados")) {
            c.files.push_back(entry.path().string());
            c.bytes += static_cast<std::int64_t>(entry.file_size());
        }
        std::sort(c.files.begin(), c.files.end());
        std::atexit([] { fs::remove_all(TheCompany().folder); });
        return c;
    }();
    return company;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files' blocks, each as its input bytes.
const std::vector<std::string>& InputBlocks() {
    static std::vector<std::string> blocks = [] {
        std::vector<std::string> all;
        for (const auto& file : TheCompany().files) {
            std::string bytes = ReadAll(file);
            for (size_t at = 0; at < bytes.size(); at += kBlock) all.push_back(bytes.substr(at, kBlock));
        }
        return all;
    }();
    return blocks;
}

// Compresses a block as the archive does: a fresh zlib stream at level 9
// (deflateReset on one stream). Returns the stream's length, or minus the
// input's when the stream does not fit in a block and the bytes are stored.
long CompressBlock(z_stream& stream, const unsigned char* in, size_t size, unsigned char* out) {
    deflateReset(&stream);
    stream.next_in = const_cast<unsigned char*>(in);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    stream.avail_out = kBlock;
    return deflate(&stream, Z_FINISH) == Z_STREAM_END ? static_cast<long>(kBlock - stream.avail_out)
                                                      : -static_cast<long>(size);
}

std::string ScratchFolder(const std::string& name) {
    std::string folder = TheCompany().folder + "/" + name;
    fs::create_directories(folder);
    return folder;
}

std::int64_t ArchiveBytes(const std::string& folder) {
    std::int64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += static_cast<std::int64_t>(entry.file_size());
    return bytes;
}

void Report(benchmark::State& state, std::int64_t outputBytes) {
    const auto& company = TheCompany();
    state.SetBytesProcessed(state.iterations() * company.bytes);
    state.counters["ratio"] = static_cast<double>(outputBytes) / static_cast<double>(company.bytes);
}

bool WriteArchive(const std::string& archive, int threads, bool fileList = true) {
    TBackupFile backup;
    backup.SetCompressionThreads(threads);
    backup.SetSaveFileID(fileList);
    backup.SetBackupTitle("bench.bck");
    return backup.WriteArchive({TheCompany().folder + "/Dados/*.*"}, archive);
}

void RunBackup(benchmark::State& state, int threads) {
    std::string folder = ScratchFolder("backup" + std::to_string(threads));
    std::string archive = folder + "/bench.bck";
    for (auto _ : state) {
        if (!WriteArchive(archive, threads)) state.SkipWithError("backup failed");
    }
    Report(state, ArchiveBytes(folder));
    if (threads != 1) {
        // The threaded writer's archive is the single-threaded one, byte for
        // byte (without the identification list, which carries its own time).
        std::string single = ScratchFolder("check1") + "/bench.bck";
        std::string threaded = ScratchFolder("check2") + "/bench.bck";
        WriteArchive(single, 1, false);
        WriteArchive(threaded, threads, false);
        if (ReadAll(single) != ReadAll(threaded)) state.SkipWithError("threaded archive differs from the single-threaded one");
    }
}

void RunBaseline(benchmark::State& state, int threads) {
    const auto& blocks = InputBlocks();
    std::int64_t output = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> sizes(static_cast<size_t>(threads), 0);
        auto work = [&](int first) {
            z_stream stream{};
            deflateInit(&stream, 9);
            std::vector<unsigned char> out(kBlock);
            for (size_t i = static_cast<size_t>(first); i < blocks.size(); i += static_cast<size_t>(threads)) {
                const auto& block = blocks[i];
                long length = CompressBlock(stream, reinterpret_cast<const unsigned char*>(block.data()), block.size(),
                                            out.data());
                sizes[static_cast<size_t>(first)] += 4 + std::labs(length);
            }
            deflateEnd(&stream);
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t) workers.emplace_back(work, t);
        work(0);
        for (auto& worker : workers) worker.join();
        output = 0;
        for (auto size : sizes) output += size;
    }
    Report(state, output);
}

void BM_Backup(benchmark::State& state) { RunBackup(state, 1); }
void BM_Backup_Baseline(benchmark::State& state) { RunBaseline(state, 1); }
void BM_BackupThreaded(benchmark::State& state) { RunBackup(state, 2); }
void BM_BackupThreaded_Baseline(benchmark::State& state) { RunBaseline(state, 2); }

void BM_Restore(benchmark::State& state) {
    std::string archive = ScratchFolder("restore-archive") + "/bench.bck";
    WriteArchive(archive, 2);
    std::string destination = ScratchFolder("restore-out");
    for (auto _ : state) {
        TBackupFile backup;
        if (!backup.ExtractArchive(archive, destination)) state.SkipWithError("restore failed");
    }
    Report(state, ArchiveBytes(destination));
}

// Inflates the same blocks (held in memory) and writes the files.
void BM_Restore_Baseline(benchmark::State& state) {
    struct CompressedFile {
        std::string name;
        std::vector<std::string> blocks;  // zlib streams, or the bytes themselves when stored
        std::vector<bool> stored;
    };
    std::vector<CompressedFile> files;
    z_stream deflater{};
    deflateInit(&deflater, 9);
    std::vector<unsigned char> out(kBlock);
    for (const auto& path : TheCompany().files) {
        CompressedFile file{fs::path(path).filename().string(), {}, {}};
        std::string bytes = ReadAll(path);
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            std::string block = bytes.substr(at, kBlock);
            long length =
                CompressBlock(deflater, reinterpret_cast<const unsigned char*>(block.data()), block.size(), out.data());
            bool stored = length < 0;
            file.blocks.push_back(stored ? block : std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(length)));
            file.stored.push_back(stored);
        }
        files.push_back(std::move(file));
    }
    deflateEnd(&deflater);
    std::string destination = ScratchFolder("restore-baseline");
    z_stream inflater{};
    inflateInit(&inflater);
    for (auto _ : state) {
        for (const auto& file : files) {
            int fd = open((destination + "/" + file.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (size_t i = 0; i < file.blocks.size(); ++i) {
                const std::string& block = file.blocks[i];
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block.data());
                size_t size = block.size();
                if (!file.stored[i]) {
                    inflateReset(&inflater);
                    inflater.next_in = const_cast<unsigned char*>(bytes);
                    inflater.avail_in = static_cast<uInt>(block.size());
                    inflater.next_out = out.data();
                    inflater.avail_out = kBlock;
                    inflate(&inflater, Z_FINISH);
                    bytes = out.data();
                    size = kBlock - inflater.avail_out;
                }
                if (write(fd, bytes, size) != static_cast<ssize_t>(size)) state.SkipWithError("write failed");
            }
            close(fd);
        }
    }
    inflateEnd(&inflater);
    Report(state, ArchiveBytes(destination));
}

// The command-line compressors on the same bytes, as one stream.
void RunCommand(benchmark::State& state, const std::string& compressor) {
    std::string program = compressor.substr(0, compressor.find(' '));
    if (std::system(("command -v " + program + " > /dev/null").c_str()) != 0) {
        state.SkipWithError((program + " is not installed").c_str());
        return;
    }
    std::string files;
    for (const auto& file : TheCompany().files) files += " '" + file + "'";
    std::string output = ScratchFolder("command") + "/out.gz";
    std::string command = "cat" + files + " | " + compressor + " > '" + output + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("command failed");
    }
    Report(state, static_cast<std::int64_t>(fs::file_size(output)));
}

void BM_Gzip9(benchmark::State& state) { RunCommand(state, "gzip -9"); }
void BM_Pigz9(benchmark::State& state) { RunCommand(state, "pigz -9 -p 2"); }

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Backup_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Restore_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BackupThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_BackupThreaded_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Gzip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Pigz9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
