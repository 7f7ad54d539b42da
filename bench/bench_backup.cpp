// Backup and restore of a generated company folder (the program's own chart
// and annotation tables of 200,000 accounts, ~48 MB, and 5 MB of incompressible
// attachments) against the raw compressors on the same 16384-byte blocks, in
// the same run. Read each X beside X_Baseline (raw zlib at the level the
// setting stood for) and, for backups, X_BaselineLibdeflate (raw libdeflate at
// the level the component uses). The argument is the CompressionLevel (0
// fastest, 1 none, 2 default, 3 max); "ratio" is output over input bytes.
// Gzip9 and Pigz9 run the command-line tools on the same bytes.
// CompanyBackup and CompanyRestore run the program's backup and restore
// commands without the window (the tables held and settled, the staged
// restore that replaces the company folder at once) on the same folder, beside
// their _Baseline twins, the archive component alone on the same files with
// the same settings.
//   build/bin/bench_backup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libdeflate.h>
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
#include "backup/block_codec.h"
#include "backup/company_backup.h"
#include "chart_generator.h"

namespace fs = std::filesystem;
using orvel::TBackupFile;

namespace {

constexpr int kBlock = TBackupFile::kBlockSize;

struct Company {
    std::string folder;
    std::vector<std::string> files;
    std::int64_t bytes = 0;
};

// The company folder, made once per run.
const Company& TheCompany() {
    static Company company = [] {
        Company c;
        c.folder = (fs::temp_directory_path() / ("orvel-bench-backup-" + std::to_string(getpid()))).string();
        orvel::demo::GenerateChart(c.folder + "/Dados", 200000, 2024);
        std::mt19937 random(2024);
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

// The zlib level each setting stood for before the blocks were made by libdeflate.
int ZlibLevel(int setting) {
    const int levels[] = {1, 0, 6, 9};
    return levels[setting];
}

int LibdeflateLevel(int setting) {
    return orvel::backup::CompressorLevel(static_cast<TBackupFile::TCompressionLevel>(setting));
}

enum class Codec { kZlib, kLibdeflate };

// A raw compressor making each block as the archive holds it: one complete
// zlib stream, or the bytes as they are when the stream does not fit.
class RawCompressor {
public:
    RawCompressor(Codec codec, int level) : codec_(codec) {
        if (codec_ == Codec::kZlib) {
            deflateInit(&stream_, level);
        } else {
            compressor_ = libdeflate_alloc_compressor(level);
        }
    }
    ~RawCompressor() {
        if (codec_ == Codec::kZlib) deflateEnd(&stream_);
        libdeflate_free_compressor(compressor_);
    }
    RawCompressor(const RawCompressor&) = delete;
    RawCompressor& operator=(const RawCompressor&) = delete;

    // The stream's length, or minus the input's when the bytes are stored.
    long Compress(const std::string& block, unsigned char* out) {
        const auto* in = reinterpret_cast<const unsigned char*>(block.data());
        if (codec_ == Codec::kLibdeflate) {
            size_t length = libdeflate_zlib_compress(compressor_, in, block.size(), out, kBlock);
            return length > 0 ? static_cast<long>(length) : -static_cast<long>(block.size());
        }
        deflateReset(&stream_);
        stream_.next_in = const_cast<unsigned char*>(in);
        stream_.avail_in = static_cast<uInt>(block.size());
        stream_.next_out = out;
        stream_.avail_out = kBlock;
        return deflate(&stream_, Z_FINISH) == Z_STREAM_END ? static_cast<long>(kBlock - stream_.avail_out)
                                                           : -static_cast<long>(block.size());
    }

private:
    Codec codec_;
    z_stream stream_{};
    libdeflate_compressor* compressor_ = nullptr;
};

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

bool WriteArchive(const std::string& archive, int setting, int threads, bool fileList = true) {
    TBackupFile backup;
    backup.SetCompressionLevel(static_cast<TBackupFile::TCompressionLevel>(setting));
    backup.SetCompressionThreads(threads);
    backup.SetSaveFileID(fileList);
    backup.SetBackupTitle("bench.bck");
    return backup.WriteArchive({TheCompany().folder + "/Dados/*.*"}, archive);
}

void RunBackup(benchmark::State& state, int setting, int threads) {
    std::string folder = ScratchFolder("backup" + std::to_string(setting) + "-" + std::to_string(threads));
    std::string archive = folder + "/bench.bck";
    for (auto _ : state) {
        if (!WriteArchive(archive, setting, threads)) state.SkipWithError("backup failed");
    }
    Report(state, ArchiveBytes(folder));
    if (threads != 1) {
        // The threaded writer's archive is the single-threaded one, byte for
        // byte (without the identification list, which carries its own time).
        std::string single = ScratchFolder("check1") + "/bench.bck";
        std::string threaded = ScratchFolder("check2") + "/bench.bck";
        WriteArchive(single, setting, 1, false);
        WriteArchive(threaded, setting, threads, false);
        if (ReadAll(single) != ReadAll(threaded)) state.SkipWithError("threaded archive differs from the single-threaded one");
    }
}

// The blocks compressed on `threads` threads; the output counts each block's
// length field and bytes, as the archive does.
void RunBaseline(benchmark::State& state, Codec codec, int level, int threads) {
    const auto& blocks = InputBlocks();
    std::int64_t output = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> sizes(static_cast<size_t>(threads), 0);
        auto work = [&](int first) {
            RawCompressor compressor(codec, level);
            std::vector<unsigned char> out(kBlock);
            for (size_t i = static_cast<size_t>(first); i < blocks.size(); i += static_cast<size_t>(threads)) {
                sizes[static_cast<size_t>(first)] += 4 + std::labs(compressor.Compress(blocks[i], out.data()));
            }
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

int Setting(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Backup(benchmark::State& state) { RunBackup(state, Setting(state), 1); }
void BM_Backup_Baseline(benchmark::State& state) { RunBaseline(state, Codec::kZlib, ZlibLevel(Setting(state)), 1); }
void BM_Backup_BaselineLibdeflate(benchmark::State& state) {
    RunBaseline(state, Codec::kLibdeflate, LibdeflateLevel(Setting(state)), 1);
}
void BM_BackupThreaded(benchmark::State& state) { RunBackup(state, TBackupFile::clMax, 2); }
void BM_BackupThreaded_Baseline(benchmark::State& state) { RunBaseline(state, Codec::kZlib, 9, 2); }

void BM_Restore(benchmark::State& state) {
    std::string archive = ScratchFolder("restore-archive") + "/bench.bck";
    WriteArchive(archive, TBackupFile::clMax, 2);
    std::string destination = ScratchFolder("restore-out");
    for (auto _ : state) {
        TBackupFile backup;
        if (!backup.ExtractArchive(archive, destination)) state.SkipWithError("restore failed");
    }
    Report(state, ArchiveBytes(destination));
}

// Inflates the archive's blocks (held in memory) with zlib, as the reader did
// before, and writes the files.
void BM_Restore_Baseline(benchmark::State& state) {
    struct CompressedFile {
        std::string name;
        std::vector<std::string> blocks;  // zlib streams, or the bytes themselves when stored
        std::vector<bool> stored;
    };
    std::vector<CompressedFile> files;
    RawCompressor deflater(Codec::kLibdeflate, LibdeflateLevel(TBackupFile::clMax));
    std::vector<unsigned char> out(kBlock);
    for (const auto& path : TheCompany().files) {
        CompressedFile file{fs::path(path).filename().string(), {}, {}};
        std::string bytes = ReadAll(path);
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            std::string block = bytes.substr(at, kBlock);
            long length = deflater.Compress(block, out.data());
            bool stored = length < 0;
            file.blocks.push_back(stored ? block : std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(length)));
            file.stored.push_back(stored);
        }
        files.push_back(std::move(file));
    }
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

// The company commands' path against the component alone, with the dialog's
// settings: the highest level, the worker threads on every processor.
void SetUpAsTheDialog(TBackupFile& archive) {
    archive.SetCompressionLevel(TBackupFile::clMax);
    archive.SetCompressionThreads(0);
    archive.SetBackupTitle("bench.bck");
}

std::string CompanyPattern(const char* files) { return TheCompany().folder + "/Dados/" + files; }

void BM_CompanyBackup(benchmark::State& state) {
    std::string folder = ScratchFolder("company-backup");
    for (auto _ : state) {
        TBackupFile archive;
        SetUpAsTheDialog(archive);
        orvel::backup::BackupCompanyFiles(archive, CompanyPattern("*.*"), CompanyPattern("*.??k"), folder + "/bench.bck");
    }
    Report(state, ArchiveBytes(folder));
}

void BM_CompanyBackup_Baseline(benchmark::State& state) {
    std::string folder = ScratchFolder("company-backup-baseline");
    for (auto _ : state) {
        TBackupFile archive;
        SetUpAsTheDialog(archive);
        if (!archive.WriteArchive(TheCompany().files, folder + "/bench.bck")) state.SkipWithError("backup failed");
    }
    Report(state, ArchiveBytes(folder));
}

const std::string& CompanyArchive() {
    static std::string archive = [] {
        std::string path = ScratchFolder("company-archive") + "/bench.bck";
        TBackupFile backup;
        SetUpAsTheDialog(backup);
        backup.WriteArchive(TheCompany().files, path);
        return path;
    }();
    return archive;
}

// Into a company folder that is there (the previous round's), as a restore
// over a company is.
void BM_CompanyRestore(benchmark::State& state) {
    std::string company = ScratchFolder("company-restore") + "/EMP";
    for (auto _ : state) {
        TBackupFile archive;
        orvel::backup::RestoreCompany(archive, CompanyArchive(), company);
    }
    Report(state, ArchiveBytes(company));
}

void BM_CompanyRestore_Baseline(benchmark::State& state) {
    std::string folder = ScratchFolder("company-restore-baseline");
    for (auto _ : state) {
        TBackupFile archive;
        if (!archive.ExtractArchive(CompanyArchive(), folder)) state.SkipWithError("restore failed");
    }
    Report(state, ArchiveBytes(folder));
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

// Each setting: 0 clFastest, 1 clNone, 2 clDefault, 3 clMax.
BENCHMARK(BM_Backup)->ArgName("level")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Backup_Baseline)->ArgName("level")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Backup_BaselineLibdeflate)
    ->ArgName("level")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Restore_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BackupThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_BackupThreaded_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CompanyBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CompanyBackup_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CompanyRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CompanyRestore_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Gzip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Pigz9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
