#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Archives built and taken apart byte by byte, to check the layout the
// component writes and to craft damaged ones for the reader.
namespace orvel::testing {

class ArchiveBuilder {
public:
    ArchiveBuilder& Int(std::int32_t value);
    ArchiveBuilder& Raw(const std::string& bytes);
    ArchiveBuilder& Text(const std::string& text);  // length and bytes
    ArchiveBuilder& Header(const std::string& title = "t.bck", std::int32_t total = 0, std::int32_t count = 1);
    ArchiveBuilder& Member(const std::string& name, std::int32_t date = 0x58212D00);
    ArchiveBuilder& Marker();
    ArchiveBuilder& StoredBlock(const std::string& data);
    ArchiveBuilder& CompressedBlock(const std::string& data, int level = 9);
    ArchiveBuilder& SegmentEnd() { return Int(0); }
    // A member with one segment holding the data in one block.
    ArchiveBuilder& File(const std::string& name, const std::string& data);
    ArchiveBuilder& End() { return Int(0); }
    void Save(const std::filesystem::path& file) const;
    std::string bytes;
};

struct ParsedMember {
    std::string name;
    std::int32_t date = 0;
    std::vector<std::int32_t> lengths;     // length fields of the blocks, in order
    std::vector<std::int32_t> inputSizes;  // bytes each block stands for
    std::string content;
    int segments = 0;
};

struct ParsedArchive {
    std::string title;
    std::int32_t total = 0;
    std::int32_t count = 0;
    std::vector<ParsedMember> members;
    bool ended = false;               // the end marker was found
    std::vector<std::string> records;  // volume change records, in order
    // Per volume: the offsets at which blocks started.
    std::vector<std::vector<std::int64_t>> blockOffsets;
};

// Reads an archive and the volumes that follow it; fails the test on any
// departure from the layout.
ParsedArchive ParseArchive(const std::filesystem::path& firstVolume);

// zlib's own inflater and deflater, independent of the component's codec.
// Inflate takes exactly one whole zlib stream.
std::string Inflate(const std::string& stream);
std::string Deflate(const std::string& data, int level = 9);
// Bytes no compressor can shrink, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed = 1);
// Text that compresses well, the same for the same seed.
std::string CompressibleText(size_t size, unsigned seed = 1);
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace orvel::testing
