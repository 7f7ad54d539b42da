// What the grid asks of a classification for every painted row: parse the
// plain value under the company's mask and give the masked form. The baseline
// writes the same masked text straight from the digits and the level widths,
// with no checks: the least work that gives the same answer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "accounts/account_structure.h"

namespace {

const char* kMask = "0.0.0.0.0.9.00.0.0.0.00.0000";

// Classifications of every depth, as a chart holds them.
const std::vector<std::string>& Values() {
    static const std::vector<std::string> values = [] {
        const std::string full = "31111101234567890";
        const int ends[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 17};
        std::vector<std::string> out;
        for (int end : ends) out.push_back(full.substr(0, static_cast<size_t>(end)));
        return out;
    }();
    return values;
}

void MaskedValue(benchmark::State& state) {
    orvel::TLXAccountStructure structure(kMask);
    size_t i = 0;
    for (auto _ : state) {
        structure.SetValue(Values()[i++ % Values().size()]);
        benchmark::DoNotOptimize(structure.MaskedValue());
    }
}
BENCHMARK(MaskedValue);

void MaskedValue_Baseline(benchmark::State& state) {
    const int widths[] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4};
    size_t i = 0;
    for (auto _ : state) {
        const std::string& value = Values()[i++ % Values().size()];
        std::string out;
        out.reserve(28);
        size_t position = 0;
        for (int width : widths) {
            if (position >= value.size()) break;
            if (position > 0) out += '.';
            out.append(value, position, static_cast<size_t>(width));
            position += static_cast<size_t>(width);
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(MaskedValue_Baseline);

}  // namespace

BENCHMARK_MAIN();
