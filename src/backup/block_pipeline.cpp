/*
 * Reads the listed files on the caller's thread and compresses their blocks on the caller's thread
 * or on a pool of workers, handing them back strictly in file order. TopUp keeps up to window_
 * slots in inFlight_, in reading order, and queues data slots on jobs_. Workers take slots from
 * jobs_, compress them outside the lock and mark them ready. Peek waits until the front slot is
 * ready, and Pop moves it to spare_ for reuse. jobs_, each slot's ready flag and stopping_ are
 * shared under mutex_. The reference Peek returns stays valid only until the next Pop.
 */
#include "backup/block_pipeline.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvel::backup {

namespace {

// 0 means one per processor; anything below 1 compresses on the calling thread.
int EffectiveThreads(int threads) {
    // hardware_concurrency may report 0, which max then turns into one thread.
    if (threads == 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, threads);
}

void CompressBlock(BlockCompressor& compressor, Block& block) {
    block.lengthField = compressor.Compress(block.input.data(), block.inputLength, block.output.data());
    // A length field of 0 only comes from a compressor that could not be allocated.
    block.compressionFailed = block.lengthField == 0;
}

}  // namespace

BlockPipeline::BlockPipeline(std::vector<std::string> paths, int level, int threads)
    : paths_(std::move(paths)), inlineCompressor_(level), level_(level) {
    threads = EffectiveThreads(threads);
    if (threads == 1) {
        // With one thread, only the next block is read ahead, and it is compressed inline.
        window_ = 1;
        return;
    }
    // Enough blocks ahead to keep every worker busy while the writer waits.
    window_ = static_cast<size_t>(threads) * 4;
    // With 8 threads the window is 32 blocks.
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

BlockPipeline::~BlockPipeline() {
    {
        std::lock_guard lock(mutex_);
        // Workers check stopping_ before taking a job, so queued blocks are dropped at destruction
        // rather than compressed.
        stopping_ = true;
    }
    jobAdded_.notify_all();
    for (auto& worker : workers_) worker.join();
    // Workers are joined before the file descriptor is closed.
    if (readFd_ >= 0) close(readFd_);
}

void BlockPipeline::Work() {
    // Each worker has its own compressor, so none is shared between threads.
    BlockCompressor compressor(level_);
    std::unique_lock lock(mutex_);
    for (;;) {
        jobAdded_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Slot* slot = jobs_.front();
        jobs_.pop_front();
        // Compression runs unlocked so that workers proceed in parallel; ready is set under the
        // lock, which Peek's wait predicate reads.
        lock.unlock();
        CompressBlock(compressor, slot->block);
        lock.lock();
        slot->ready = true;
        jobDone_.notify_all();
    }
}

// Fills the block with the next item of the reading cursor; no when every file has been read.
bool BlockPipeline::ReadNext(Block& block) {
    if (readFile_ >= paths_.size()) return false;
    if (readFd_ < 0) {
        readFd_ = open(paths_[readFile_].c_str(), O_RDONLY | O_CLOEXEC);
        if (readFd_ < 0) {
            block.kind = Block::kOpenFailed;
            ++readFile_;
            return true;
        }
    }
    size_t got = 0;
    // Short reads are repeated until the block is full or the file ends, so every data block but a
    // file's last holds kBlockSize bytes.
    while (got < static_cast<size_t>(kBlockSize)) {
        ssize_t n = read(readFd_, block.input.data() + got, kBlockSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            block.kind = Block::kReadFailed;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Bytes read before an error are dropped and the block reports kReadFailed.
    if (got > 0 && block.kind != Block::kReadFailed) {
        block.kind = Block::kData;
        block.inputLength = static_cast<std::int32_t>(got);
        return true;
    }
    // An empty file yields kEndOfFile on its first read, with no data blocks.
    if (block.kind != Block::kReadFailed) block.kind = Block::kEndOfFile;
    close(readFd_);
    readFd_ = -1;
    ++readFile_;
    return true;
}

void BlockPipeline::TopUp() {
    while (inFlight_.size() < window_) {
        std::unique_ptr<Slot> slot;
        if (spare_.empty()) {
            slot = std::make_unique<Slot>();
        } else {
            slot = std::move(spare_.back());
            spare_.pop_back();
        }
        // Reused slots keep their old kind, and ReadNext tests it for kReadFailed, so it is reset
        // first.
        slot->block.kind = Block::kData;
        slot->block.compressionFailed = false;
        if (!ReadNext(slot->block)) {
            spare_.push_back(std::move(slot));
            return;
        }
        Slot* raw = slot.get();
        bool compress = raw->block.kind == Block::kData;
        // End, open and read failure blocks have nothing to compress and are ready at once.
        raw->ready = !compress;
        inFlight_.push_back(std::move(slot));
        if (!compress) continue;
        if (workers_.empty()) {
            CompressBlock(inlineCompressor_, raw->block);
            raw->ready = true;
        } else {
            {
                std::lock_guard lock(mutex_);
                jobs_.push_back(raw);
            }
            jobAdded_.notify_one();
        }
    }
}

const Block& BlockPipeline::Peek() {
    TopUp();
    // Once every file has been read and popped, Peek keeps returning this shared end block.
    static const Block kPastTheEnd = [] {
        Block block;
        block.kind = Block::kEndOfFile;
        return block;
    }();
    if (inFlight_.empty()) return kPastTheEnd;
    Slot* front = inFlight_.front().get();
    if (!workers_.empty()) {
        std::unique_lock lock(mutex_);
        jobDone_.wait(lock, [front] { return front->ready; });
    }
    return front->block;
}

void BlockPipeline::Pop() {
    if (inFlight_.empty()) return;
    spare_.push_back(std::move(inFlight_.front()));
    inFlight_.pop_front();
}

}  // namespace orvel::backup
