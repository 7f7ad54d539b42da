#pragma once
// Company folders for the backup tests: a chart of numbered accounts, the
// annotation table and the settings file, read back with the store; and a
// child process that holds the chart open (and can be killed while writing).
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvel::store {
class DataSet;
}

namespace orvel::testing {

// Appends accounts "Conta <first>" .. "Conta <last>" to the company's chart.
void AppendAccounts(store::DataSet& chart, int first, int last);
// Opens the company's chart in a database of its own and runs body on it.
void WithChart(const std::filesystem::path& folder, const std::function<void(store::DataSet&)>& body);
// A company folder: a chart of `accounts` accounts, the annotations table
// and the settings file.
void WriteCompany(const std::filesystem::path& folder, int accounts);
// The chart's account names in code order.
std::vector<std::string> Names(const std::filesystem::path& folder);
// "Conta 1" .. "Conta <last>".
std::vector<std::string> NamesUpTo(int last);
// The names directly in a folder, sorted.
std::vector<std::string> EntriesIn(const std::filesystem::path& folder);
// Backs up every file directly in the folder into the archive.
std::filesystem::path Backup(const std::filesystem::path& folder, const std::filesystem::path& archive);

// Leaves beside the company's chart what a program killed while writing the
// accounts first..last leaves: with "-wal", the write-ahead log of an older
// version that kept its tables in it (the rows committed to the log only);
// with "-journal", the hot journal of a transaction whose pages were already
// written to the file (the file holds none of the rows).
void LeaveKilledWriterTraces(const std::filesystem::path& folder, int first, int last, const std::string& companion);

// A child process that opens the company's chart, posts accounts from
// `first` on and, once `before` of them are posted, tells the parent and
// waits to be killed.
class ChartHolder {
public:
    ChartHolder(const std::filesystem::path& folder, int first, int before);
    ~ChartHolder() { Kill(); }
    ChartHolder(const ChartHolder&) = delete;
    ChartHolder& operator=(const ChartHolder&) = delete;
    bool ready() const { return ready_; }
    void Kill();

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

}  // namespace orvel::testing
