#include "exchange/changed_words.h"

#include <algorithm>
#include <cstdint>

namespace orvel::exchange {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A text cut into alternating words and blanks; only words take part in the
// comparison.
struct Token {
    std::string_view text;
    bool word;
};

std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        const bool word = !IsBlank(text[pos]);
        size_t end = pos;
        while (end < text.size() && !IsBlank(text[end]) == word) ++end;
        tokens.push_back({text.substr(pos, end - pos), word});
        pos = end;
    }
    return tokens;
}

// Beyond this many cells the table of common runs is not built: the words
// between the common beginning and end are all marked instead (two long
// texts rewritten throughout).
constexpr size_t kMaxTableCells = size_t{1} << 22;

// Marks, for each word of a and of b, whether it is outside a longest common
// subsequence of the two word lists.
void MarkWords(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
               std::vector<bool>& changedA, std::vector<bool>& changedB) {
    changedA.assign(a.size(), true);
    changedB.assign(b.size(), true);
    // The common beginning and end cost nothing.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) changedA[head] = changedB[head] = false, ++head;
    size_t tailA = a.size(), tailB = b.size();
    while (tailA > head && tailB > head && a[tailA - 1] == b[tailB - 1]) changedA[--tailA] = changedB[--tailB] = false;
    const size_t n = tailA - head, m = tailB - head;
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > kMaxTableCells) return;
    // lengths[i][j]: the longest common run of a[head+i..] and b[head+j..].
    std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lengths[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (a[head + i] == b[head + j]) {
            changedA[head + i++] = false;
            changedB[head + j++] = false;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

std::vector<TextSegment> Segments(const std::vector<Token>& tokens, const std::vector<bool>& changed) {
    std::vector<TextSegment> segments;
    size_t word = 0;
    for (const Token& token : tokens) {
        // Blanks between two changed words belong to the change; others not.
        bool mark = token.word && changed[word++];
        if (!token.word && !segments.empty() && segments.back().changed && word < changed.size() && changed[word])
            mark = true;
        if (segments.empty() || segments.back().changed != mark) segments.push_back({std::string(), mark});
        segments.back().text += token.text;
    }
    return segments;
}

std::vector<std::string_view> Words(const std::vector<Token>& tokens) {
    std::vector<std::string_view> words;
    for (const Token& token : tokens)
        if (token.word) words.push_back(token.text);
    return words;
}

}  // namespace

ChangedWords MarkChangedWords(std::string_view before, std::string_view after) {
    const std::vector<Token> tokensBefore = Tokens(before), tokensAfter = Tokens(after);
    std::vector<bool> changedBefore, changedAfter;
    MarkWords(Words(tokensBefore), Words(tokensAfter), changedBefore, changedAfter);
    return {Segments(tokensBefore, changedBefore), Segments(tokensAfter, changedAfter)};
}

}  // namespace orvel::exchange
