/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp and removes it
 * with all its contents on destruction. It also offers binary whole-file write and read helpers
 * that tests use to make and inspect files.
 */
#include "common/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvel::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place inside the buffer, so pattern then holds the real
    // folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void WriteTextFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    // The stream is checked only after writing, so both open and write failures throw.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    // A file that cannot be opened yields an empty string rather than an exception.
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace orvel::testing
