#pragma once
#include <string>
#include <string_view>

// Text helpers. Text inside the program is UTF-8; "character" below means a
// Unicode code point, never a byte.

namespace orvel {

// --- UTF-8 -----------------------------------------------------------------

// The code point starting at pos; pos moves past it. A byte that does not
// start a well-formed sequence reads as U+FFFD and moves pos by one.
char32_t NextCodePoint(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view text);
size_t CharacterCount(std::string_view text);

// --- Letter case -----------------------------------------------------------

// Lower case of ASCII letters and of the Latin letters with accents
// (Latin-1 and Latin Extended-A: "É" -> "é", "Ç" -> "ç", "Ÿ" -> "ÿ"); every
// other character is its own case. This is the folding used wherever names
// are compared ignoring case (settings keys, file names).
char32_t FoldCase(char32_t c);
char32_t UpperCaseOf(char32_t c);
std::string FoldedText(std::string_view text);
// Equal ignoring case.
bool SameText(std::string_view a, std::string_view b);
// Whether sub occurs in text ignoring case. An empty sub is not contained in
// anything (as the platform's test answers).
bool ContainsText(std::string_view text, std::string_view sub);

// --- Integer conversion ----------------------------------------------------

// The platform's integer conversion: optional leading spaces, an optional
// sign, then decimal digits or hexadecimal digits after "$" or "0x" (eight at
// most, read as a 32-bit pattern: "$8000000F" is -2147483633). Anything else,
// trailing blanks included, and values outside 32 bits raise EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
// Strict form for classification pieces: decimal digits only, no blank, sign
// or prefix; the same error otherwise.
int DigitsToInt(std::string_view text);
[[noreturn]] void ThrowNotAnInteger(std::string_view text);

// --- Windows-1252 ----------------------------------------------------------

// Characters Windows-1252 lacks (and malformed UTF-8 bytes) become '?'.
std::string Utf8ToWin1252(std::string_view text);
// The five bytes Windows-1252 leaves undefined map to the control characters
// of the same number, as Windows does, so nothing is lost.
std::string Win1252ToUtf8(std::string_view text);

// Blanks and control characters (code 32 and below) removed at both ends.
std::string_view Trim(std::string_view text);
std::string_view TrimRight(std::string_view text);

}  // namespace orvel
