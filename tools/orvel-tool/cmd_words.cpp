/*
 * Registers the "words" command: its single argument is checked and turned into a number, which
 * the reports' amount-in-words writer then prints.
 */
#include <cstdlib>
#include <iostream>

#include "command.h"
#include "reports/extenso.h"
#include "util/errors.h"
#include "util/format.h"

namespace {

// An amount as a person types it: digits with an optional sign and one
// decimal separator, point or comma ("123.45", "123,45").
double ParseAmount(const std::string& text) {
    std::string normalised = text;
    size_t digits = 0, separators = 0;
    for (size_t i = 0; i < normalised.size(); ++i) {
        char& c = normalised[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' || c == ',') {
            c = '.';
            ++separators;
        } else if (!(i == 0 && (c == '-' || c == '+'))) {
            digits = 0;
            break;
        }
    }
    // No digits rejects "-" or "." alone, and two separators reject "1,234.5".
    if (digits == 0 || separators > 1)
        throw orvel::EConvertError(orvel::Format("'%s' is not a valid floating point value", text));
    return std::strtod(normalised.c_str(), nullptr);
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) throw orvel::tool::UsageError{"words takes one amount"};
    orvel::TLXExtenso extenso;
    extenso.SetNumberValue(ParseAmount(args[0]));
    std::cout << extenso.ValueText() << "\n";
    return 0;
}

const orvel::tool::Registration reg{
    {"words", "words AMOUNT", "Prints the amount in words, as the reports write it (123.45 or 123,45).", Run}};

}  // namespace
