#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup/block_codec.h"

namespace orvel::backup {

// One block of a file ready for the archive, or the end of a file.
struct Block {
    enum Kind { kData, kEndOfFile, kOpenFailed, kReadFailed };
    Kind kind = kData;
    std::int32_t inputLength = 0;
    // The block's length field: > 0 compressed bytes in `output`, < 0 the
    // input stored as it is.
    std::int32_t lengthField = 0;
    bool compressionFailed = false;
    std::vector<unsigned char> input = std::vector<unsigned char>(kBlockSize);
    std::vector<unsigned char> output = std::vector<unsigned char>(kBlockSize);

    const unsigned char* Payload() const { return lengthField > 0 ? output.data() : input.data(); }
    std::int32_t PayloadLength() const { return lengthField > 0 ? lengthField : -lengthField; }
};

// Reads the files in order in blocks of kBlockSize bytes and compresses them
// at the compressor's `level` (CompressorLevel), on the calling thread (threads 1) or on worker threads (threads > 1, 0 for
// one per processor) reading ahead a few blocks, possibly across files. Blocks
// come out in file order whatever the number of threads, so the archive is
// the same.
class BlockPipeline {
public:
    BlockPipeline(std::vector<std::string> paths, int level, int threads);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The next block of the files in order: for each file kData blocks then
    // kEndOfFile, or kOpenFailed, or kReadFailed after some kData blocks.
    const Block& Peek();
    void Pop();

private:
    struct Slot {
        Block block;
        bool ready = false;
    };
    void TopUp();
    bool ReadNext(Block& block);
    void Work();

    std::vector<std::string> paths_;
    size_t readFile_ = 0;
    int readFd_ = -1;
    size_t window_;
    BlockCompressor inlineCompressor_;

    std::deque<std::unique_ptr<Slot>> inFlight_;
    std::vector<std::unique_ptr<Slot>> spare_;

    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::condition_variable jobDone_;
    std::deque<Slot*> jobs_;
    bool stopping_ = false;
    int level_;
    std::vector<std::thread> workers_;
};

}  // namespace orvel::backup
