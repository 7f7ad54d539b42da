#pragma once
#include <filesystem>
#include <string>

namespace orvel::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as text with a trailing '/'.
    std::string str() const { return path_.string() + "/"; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteTextFile(const std::filesystem::path& file, const std::string& content);
std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace orvel::testing
