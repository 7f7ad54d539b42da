#pragma once
// Which words of a text changed into another, for showing an old and a new
// value side by side with the changes marked.
#include <string>
#include <string_view>
#include <vector>

namespace orvel::exchange {

// A run of a text, marked when its words are not in the other text.
struct TextSegment {
    std::string text;
    bool changed = false;
};

struct ChangedWords {
    std::vector<TextSegment> before;  // the old text; removed words marked
    std::vector<TextSegment> after;   // the new text; added words marked
};

// Splits both texts into words (runs of characters other than blanks and
// line breaks) and marks the words that are not part of the longest run of
// words the two have in common, in order. The segments of each side put
// together give its text back exactly; blanks are marked only between two
// marked words, and neighbouring segments always differ in their mark.
ChangedWords MarkChangedWords(std::string_view before, std::string_view after);

}  // namespace orvel::exchange
