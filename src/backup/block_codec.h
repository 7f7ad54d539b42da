#pragma once
#include <cstddef>
#include <cstdint>

#include "backup/backup_file.h"

struct libdeflate_compressor;
struct libdeflate_decompressor;

// Each block of an archive is one complete zlib stream (RFC 1950), so any
// zlib inflater reads it. libdeflate makes and reads them: the whole block is
// at hand, which is what it is built for, and it is several times faster than
// zlib at the same size.
namespace orvel::backup {

constexpr int kBlockSize = TBackupFile::kBlockSize;

// The compressor's level for each setting: the fastest level whose archives
// of company tables are no larger than zlib's at the level the setting has
// always meant (clFastest 1, clNone 0, clDefault 6, clMax 9).
int CompressorLevel(TBackupFile::TCompressionLevel level);

class BlockCompressor {
public:
    explicit BlockCompressor(int level);
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    // Compresses 1 to kBlockSize bytes into `output` (kBlockSize bytes) and
    // returns the block's length field: the stream's length, or minus the
    // input's when the stream does not fit in kBlockSize bytes and the input
    // is to be stored as it is. 0 when no compressor could be made.
    std::int32_t Compress(const unsigned char* input, std::int32_t size, unsigned char* output);

private:
    libdeflate_compressor* compressor_;
};

class BlockDecompressor {
public:
    enum Result {
        kInflated,
        kTooLarge,  // more than kBlockSize bytes: not a block of an archive
        kFailed,    // not one whole zlib stream, its checksum does not match, or no decompressor
    };
    BlockDecompressor();
    ~BlockDecompressor();
    BlockDecompressor(const BlockDecompressor&) = delete;
    BlockDecompressor& operator=(const BlockDecompressor&) = delete;

    // Inflates a block's stream into `output` (kBlockSize bytes); `produced`
    // receives the number of bytes when kInflated.
    Result Decompress(const unsigned char* stream, std::size_t size, unsigned char* output, std::size_t& produced);

private:
    libdeflate_decompressor* decompressor_;
};

}  // namespace orvel::backup
