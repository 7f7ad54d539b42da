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

// Characters Windows-1252 lacks (and malformed UTF-8 bytes) become '?';
// `replaced`, when given, grows by the number of them.
std::string Utf8ToWin1252(std::string_view text, size_t* replaced = nullptr);
// The five bytes Windows-1252 leaves undefined map to the control characters
// of the same number, as Windows does, so nothing is lost.
std::string Win1252ToUtf8(std::string_view text);

// --- Text operations -------------------------------------------------------

// Trims blanks at both ends, then writes the accented Latin letters without
// their accents ("Ação" -> "Acao", "Ÿ" -> "Y"); every other character from
// code 128 up becomes a space ("Æ" -> " "); characters below 128 stay.
std::string StripAccents(std::string_view text);
// The characters '0' to '9' of the text, in order.
std::string DigitsOnly(std::string_view text);

// Lays a value into an edit mask the way the desktop framework's masked edits
// format text:
// - the mask ends at the first ';' not escaped by '\'; after it, "0" means
//   the value holds no literals (only what fills the positions), anything
//   else (or nothing) that the value holds the literals too;
// - '0', '9', '#', 'L', 'l', 'A', 'a', 'C', 'c' are positions for one
//   character of the value (no check of what fills them); '\' makes the next
//   character a literal; '_' is a literal space; '!', '>' and '<' take no
//   room; every other character is a literal shown as it is;
// - without literals in the value, its characters fill the positions from the
//   left, positions left over show a space; with '!' they fill from the right
//   and the spaces come first; characters beyond the positions are kept, at
//   the end (or, with '!', at the start);
// - with literals in the value, mask and value are walked together: a mask
//   literal is written and consumed from the value when the value has it
//   there, a position takes the next character of the value (a space when the
//   value is used up).
// "9.9.99;0" with "123" gives "1.2.3 "; "!000-00;0" with "123" gives "  1-23".
std::string FormatMaskText(std::string_view editMask, std::string_view value);

// CPF (kind 0) or CNPJ (kind 1) number laid into its mask from the digits of
// the value: "12345678901" -> "123.456.789-01". Empty for a value without
// digits or an unknown kind. Fewer digits fill from the right.
std::string FormatCpfCnpj(std::string_view value, int kind);

// Filled on the left with fill up to length characters; a text of length
// characters or more keeps its last length characters.
std::string PadLeft(std::string_view text, int length, char32_t fill = U' ');
// Filled on the right; a longer text keeps its first length characters.
std::string PadRight(std::string_view text, int length, char32_t fill = U' ');
// The same, appended to out.
void AppendPadLeft(std::string& out, std::string_view text, int length, char32_t fill = U' ');
void AppendPadRight(std::string& out, std::string_view text, int length, char32_t fill = U' ');

// "(n1, n2, ...)": every n from 1 to 2^(max+1) - 1 in which bit number value
// is set, for an SQL "IN" list: (1, 2) gives "(2, 3, 6, 7)". A max below 0
// gives "()", as does a value outside 0..30; a max above 30 counts as 30.
std::string BitmapValueList(int value, int max);

// The path with a trailing '/' ("" gives "/").
std::string WithTrailingDelimiter(std::string_view path);

// The Luhn check digit of a digit text (weights 2 and 1 from the last digit):
// "12" gives 5. A character that is not a digit raises EConvertError
// "'<character>' is not a valid integer value".
int Mod10CheckDigit(std::string_view digits);

// Blanks and control characters (code 32 and below) removed at both ends.
std::string_view Trim(std::string_view text);
std::string_view TrimRight(std::string_view text);

}  // namespace orvel
