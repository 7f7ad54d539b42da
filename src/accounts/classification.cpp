/*
 * Works out a plain classification's level, parent and display form from the edit mask's text
 * alone, with no window. Each level's digit count comes from counting digits between '.'
 * separators, stopping at ';'.
 */
#include "accounts/classification.h"

#include "util/text.h"

namespace orvel {

int LevelDigitCount(std::string_view editMask, int level) {
    int count = 0;
    int current = 1;
    for (char c : editMask) {
        if (c == ';') break;
        if (c == '.') {
            if (current == level) break;
            ++current;
        } else {
            ++count;
        }
    }
    return count;
}

int ClassificationLevel(std::string_view editMask, int maxLevel, std::string_view digits) {
    const int length = static_cast<int>(CharacterCount(digits));
    int level = 1;
    while (level <= maxLevel && LevelDigitCount(editMask, level) < length) ++level;
    return level;
}

std::string ParentClassification(std::string_view editMask, int maxLevel, std::string_view digits) {
    int level = ClassificationLevel(editMask, maxLevel, digits);
    if (level <= 1) return {};
    return std::string(digits.substr(0, static_cast<size_t>(LevelDigitCount(editMask, level - 1))));
}

std::string FormatClassification(std::string_view editMask, std::string_view digits) {
    std::string text = FormatMaskText(editMask, digits);
    size_t cut = text.find(". ");
    if (cut != std::string::npos) text.resize(cut);
    return text;
}

}  // namespace orvel
