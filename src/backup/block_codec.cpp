#include "backup/block_codec.h"

#include <libdeflate.h>

namespace orvel::backup {

int CompressorLevel(TBackupFile::TCompressionLevel level) {
    // Measured by bench_backup on a generated company's tables, against zlib
    // at the old level on the same blocks (output size; CPU time):
    //   clFastest  1 for zlib 1: 0.981 of the size, 1.6-1.9x as fast
    //   clNone     0 for zlib 0: blocks stored as before
    //   clDefault  5 for zlib 6: 0.999 of the size, 1.9x as fast
    //   clMax      6 for zlib 9: 0.999 of the size, 2.25x as fast
    // Each is the fastest level no larger than zlib's there: the next faster
    // one is larger (4 against zlib 6 by 1.4%, 5 against zlib 9 by 0.02%).
    switch (level) {
        case TBackupFile::clFastest: return 1;
        case TBackupFile::clNone: return 0;
        case TBackupFile::clDefault: return 5;
        case TBackupFile::clMax: break;
    }
    return 6;
}

BlockCompressor::BlockCompressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {}

BlockCompressor::~BlockCompressor() { libdeflate_free_compressor(compressor_); }

std::int32_t BlockCompressor::Compress(const unsigned char* input, std::int32_t size, unsigned char* output) {
    if (!compressor_) return 0;
    size_t length = libdeflate_zlib_compress(compressor_, input, static_cast<size_t>(size), output, kBlockSize);
    // 0: the stream would not fit in the block, which is then stored.
    return length > 0 ? static_cast<std::int32_t>(length) : -size;
}

BlockDecompressor::BlockDecompressor() : decompressor_(libdeflate_alloc_decompressor()) {}

BlockDecompressor::~BlockDecompressor() { libdeflate_free_decompressor(decompressor_); }

BlockDecompressor::Result BlockDecompressor::Decompress(const unsigned char* stream, std::size_t size,
                                                        unsigned char* output, std::size_t& produced) {
    if (!decompressor_) return kFailed;
    size_t consumed = 0;
    switch (libdeflate_zlib_decompress_ex(decompressor_, stream, size, output, kBlockSize, &consumed, &produced)) {
        case LIBDEFLATE_SUCCESS:
            // Bytes after the stream's checksum are damage too.
            return consumed == size ? kInflated : kFailed;
        case LIBDEFLATE_INSUFFICIENT_SPACE: return kTooLarge;
        default: break;
    }
    // A stream cut short, its checksum lost, may still hold more than a block:
    // that is a block no writer makes, told apart from a merely broken stream
    // by inflating the deflate data after the 2-byte header as far as it goes.
    constexpr size_t kHeader = 2;
    size_t ignored = 0;
    if (size > kHeader && libdeflate_deflate_decompress(decompressor_, stream + kHeader, size - kHeader, output,
                                                        kBlockSize, &ignored) == LIBDEFLATE_INSUFFICIENT_SPACE) {
        return kTooLarge;
    }
    return kFailed;
}

}  // namespace orvel::backup
