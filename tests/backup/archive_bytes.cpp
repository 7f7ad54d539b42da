/*
 * Writes and reads the backup archive format byte by byte for the backup tests. ArchiveBuilder
 * appends to its `bytes` string with chained calls, so a test lays out a header, members and
 * blocks in file order and then saves them. ParseArchive reads a file back in the same order. It
 * takes the header, then each member followed by a segment of blocks that ends at a zero length.
 * It follows NEXT:DISK records into further volumes and stops at a zero name length. The zlib
 * helpers pack and unpack blocks, and the data generators give repeatable bytes from a seed.
 */
#include "archive_bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>

namespace orvel::testing {

// Writes four bytes, least significant first, through an unsigned cast. For example, -5 becomes FB
// FF FF FF.
ArchiveBuilder& ArchiveBuilder::Int(std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
}
ArchiveBuilder& ArchiveBuilder::Raw(const std::string& data) {
    bytes += data;
    return *this;
}
// Writes a length prefix and then the bytes, with no terminator. The header is the title text
// followed by total and count.
ArchiveBuilder& ArchiveBuilder::Text(const std::string& text) {
    return Int(static_cast<std::int32_t>(text.size())).Raw(text);
}
ArchiveBuilder& ArchiveBuilder::Header(const std::string& title, std::int32_t total, std::int32_t count) {
    return Text(title).Int(total).Int(count);
}
ArchiveBuilder& ArchiveBuilder::Member(const std::string& name, std::int32_t date) { return Text(name).Int(date); }
ArchiveBuilder& ArchiveBuilder::Marker() { return Raw(std::string("EC2\0", 4)); }
// A stored block carries its length negated, so 3 plain bytes are prefixed with -3. A positive
// length marks a zlib stream, and zero ends the segment when parsed.
ArchiveBuilder& ArchiveBuilder::StoredBlock(const std::string& data) {
    return Int(-static_cast<std::int32_t>(data.size())).Raw(data);
}
ArchiveBuilder& ArchiveBuilder::CompressedBlock(const std::string& data, int level) {
    std::string stream = Deflate(data, level);
    return Int(static_cast<std::int32_t>(stream.size())).Raw(stream);
}
// An empty file gets the marker and the segment end with no block between them.
ArchiveBuilder& ArchiveBuilder::File(const std::string& name, const std::string& data) {
    Member(name).Marker();
    if (!data.empty()) CompressedBlock(data);
    return SegmentEnd();
}
void ArchiveBuilder::Save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string Inflate(const std::string& stream) {
    // The output buffer holds 1 MiB, so expanded data must fit within it.
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    uLong consumed = stream.size();
    EXPECT_EQ(uncompress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stream.data()),
                          &consumed),
              Z_OK);
    // uncompress2 reports how much input it used. A smaller count means bytes follow the stream
    // inside the block.
    EXPECT_EQ(consumed, stream.size()) << "bytes after the zlib stream";
    out.resize(size);
    return out;
}

std::string Deflate(const std::string& data, int level) {
    // compressBound gives the largest possible compressed size, so compress2 always has room. The
    // buffer is then cut to the real size.
    std::string out(compressBound(data.size()), '\0');
    uLongf size = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              level);
    out.resize(size);
    return out;
}

std::string RandomBytes(size_t size, unsigned seed) {
    // mt19937 is deterministic, so the same seed always gives the same bytes.
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

// Cycles through the word list, including CR LF, until size is reached, then cuts to exactly size
// bytes.
std::string CompressibleText(size_t size, unsigned seed) {
    static const char* words[] = {"conta ", "ativo ", "passivo ", "receita ", "despesa ", "saude ", "plano ", "\r\n"};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) out += words[random() % 8];
    out.resize(size);
    return out;
}

namespace {

// Reads an owned byte string front to back. Take throws runtime_error when the bytes run out,
// which is how ParseArchive stops on a truncated volume.
class Cursor {
public:
    explicit Cursor(std::string bytes) : bytes_(std::move(bytes)) {}
    std::int32_t Int() {
        std::string b = Take(4);
        // The top byte is widened to unsigned before the shift by 24, so a value of 0x80 or more
        // does not shift into a signed int's sign bit.
        return static_cast<std::int32_t>(static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8 |
                                         static_cast<unsigned char>(b[2]) << 16 |
                                         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24);
    }
    std::string Take(size_t n) {
        if (at_ + n > bytes_.size()) throw std::runtime_error("archive ends early");
        std::string out = bytes_.substr(at_, n);
        at_ += n;
        return out;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }
    std::int64_t Offset() const { return static_cast<std::int64_t>(at_); }

private:
    std::string bytes_;
    size_t at_ = 0;
};

// A segment starts with the marker. Each block then records its offset in the current volume, its
// signed length and its expanded size, and adds its plain bytes to the member's content. segments
// counts how many volumes the member spans.
void ParseSegment(Cursor& in, ParsedMember& member, std::vector<std::int64_t>& offsets) {
    if (in.Take(4) != std::string("EC2\0", 4)) throw std::runtime_error("no segment marker");
    ++member.segments;
    for (;;) {
        std::int64_t offset = in.Offset();
        std::int32_t length = in.Int();
        if (length == 0) return;
        offsets.push_back(offset);
        member.lengths.push_back(length);
        // A negative length is a stored block, taken as is; a positive one is a stream that is
        // inflated.
        std::string data = in.Take(static_cast<size_t>(length > 0 ? length : -length));
        std::string plain = length > 0 ? Inflate(data) : data;
        member.inputSizes.push_back(static_cast<std::int32_t>(plain.size()));
        member.content += plain;
    }
}

}  // namespace

ParsedArchive ParseArchive(const std::filesystem::path& firstVolume) {
    ParsedArchive archive;
    std::filesystem::path volumePath = firstVolume;
    Cursor in(ReadFileBytes(volumePath));
    // Keeps one offset list per volume. The first volume's list exists before any member is read.
    archive.blockOffsets.emplace_back();
    try {
        std::int32_t titleLength = in.Int();
        archive.title = in.Take(static_cast<size_t>(titleLength));
        archive.total = in.Int();
        archive.count = in.Int();
        for (;;) {
            std::int32_t nameLength = in.Int();
            // A zero name length is the end marker, and nothing may follow it in the last volume.
            if (nameLength == 0) {
                archive.ended = true;
                EXPECT_TRUE(in.AtEnd()) << "bytes after the end marker";
                break;
            }
            std::string name = in.Take(static_cast<size_t>(nameLength));
            // A NEXT:DISK record switches volume: the text after the 9-character prefix becomes
            // the new file extension.
            if (name.rfind("NEXT:DISK", 0) == 0) {
                archive.records.push_back(name);
                volumePath.replace_extension("." + name.substr(9));
                in = Cursor(ReadFileBytes(volumePath));
                // The new volume continues the last member with a further segment, so its content
                // joins the earlier part.
                archive.blockOffsets.emplace_back();
                ParseSegment(in, archive.members.back(), archive.blockOffsets.back());
                continue;
            }
            ParsedMember member;
            member.name = name;
            member.date = in.Int();
            ParseSegment(in, member, archive.blockOffsets.back());
            archive.members.push_back(member);
        }
    } catch (const std::runtime_error&) {
        // A stopped backup ends without the end marker; `ended` tells.
    }
    return archive;
}

}  // namespace orvel::testing
