#pragma once
#include <string>
#include <string_view>

// Classification operations over the edit mask of the chart's classification
// field (9.9.9.9.9.9.99.9.9.9.99.9999;0 for the default mask) and its number
// of levels, as the main window holds them once a company is open. They need
// no window: callers pass the mask and level count.

namespace orvel {

// Digit positions of levels 1..level together: 8 for level 7 of the default
// mask. A level of 0 or beyond the last counts every position (17).
int LevelDigitCount(std::string_view editMask, int level);

// The level of a classification by its length: the first level whose digit
// count reaches the number of digits, or maxLevel + 1 when the digits are
// longer than the whole mask. An empty text is level 1, and so is any text
// when maxLevel is below 1.
int ClassificationLevel(std::string_view editMask, int maxLevel, std::string_view digits);

// The synthetic parent: the digits of the levels above the classification's
// level; empty at level 1.
std::string ParentClassification(std::string_view editMask, int maxLevel, std::string_view digits);

// The digits laid into the edit mask, cut before the first separator that is
// followed by an empty position: 3111 gives 3.1.1.1.
std::string FormatClassification(std::string_view editMask, std::string_view digits);

}  // namespace orvel
