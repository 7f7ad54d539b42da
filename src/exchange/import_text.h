#pragma once
// The text files the imports read: their encoding, their lines and the
// comma-separated items of a line.
#include <string>
#include <string_view>
#include <vector>

namespace orvel::exchange {

// The text of an import file as UTF-8. Files come from Windows in its ANSI
// code page (Windows-1252); a file that is valid UTF-8 (saved on Linux), with
// or without a byte order mark, is taken as UTF-8, the mark dropped.
std::string DecodeImportText(std::string_view bytes);

// The lines of a text: each ends at CR LF, a lone CR or a lone LF; a last
// line without an end is a line too; an empty text has no lines.
std::vector<std::string> SplitTextLines(std::string_view text);

// The lines of an import file, decoded. A file that cannot be read raises
// "Não foi possível ler o arquivo \"<path>\"!".
std::vector<std::string> ReadImportLines(const std::string& path);

// The items of a line by the comma-text rules:
// - items are separated by commas; blanks and control characters (code 32
//   and below) outside quotes also end an item, and runs of them around a
//   separator are skipped;
// - an item that begins with a double quote runs to the matching closing
//   quote (or the end of the line), may hold commas and blanks, and writes a
//   double quote inside as two;
// - two commas in a row give an empty item, and a comma that ends the line
//   gives a final empty item.
std::vector<std::string> SplitCommaText(std::string_view line);

}  // namespace orvel::exchange
