/*
 * Formats printf-style over a vector of variant arguments. Each directive's flags, width and
 * precision are copied as written and handed to snprintf with a length modifier that fits the
 * converted argument, so C's padding and precision rules apply. Arguments are used left to right:
 * AsString, AsInteger and AsDouble convert each one to what its conversion letter needs. A text
 * given to a numeric conversion, an unknown letter or a missing argument raises Error.
 */
#include "util/format.h"

#include <cstdio>

#include "util/errors.h"

namespace orvel {

namespace {

std::string AsString(const FormatArg& arg) {
    struct Visitor {
        std::string operator()(long long v) const { return std::to_string(v); }
        std::string operator()(unsigned long long v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%g", v);
            return buffer;
        }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, arg);
}

long long AsInteger(const FormatArg& arg) {
    if (auto* v = std::get_if<long long>(&arg)) return *v;
    if (auto* v = std::get_if<unsigned long long>(&arg)) return static_cast<long long>(*v);
    // A double under %d is truncated toward zero, so 2.9 gives 2.
    if (auto* v = std::get_if<double>(&arg)) return static_cast<long long>(*v);
    throw Error("Format invalid or incompatible with argument");
}

double AsDouble(const FormatArg& arg) {
    if (auto* v = std::get_if<double>(&arg)) return *v;
    if (auto* v = std::get_if<long long>(&arg)) return static_cast<double>(*v);
    if (auto* v = std::get_if<unsigned long long>(&arg)) return static_cast<double>(*v);
    throw Error("Format invalid or incompatible with argument");
}

}  // namespace

std::string FormatV(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // "%%" writes one percent sign and uses no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Collect the directive up to the conversion letter.
        size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos) ++j;
        // A format that ends inside a directive, such as a trailing "%5", has no conversion
        // letter.
        if (j >= format.size()) throw Error("Format invalid or incompatible with argument");
        char conv = format[j];
        std::string directive(format.substr(i, j - i));
        if (next >= args.size()) throw Error("Format invalid or incompatible with argument");
        const FormatArg& arg = args[next++];
        char buffer[128];
        switch (conv) {
            case 's': {
                std::string text = AsString(arg);
                // A bare %s is appended directly, so a long text is not cut to the fixed buffer
                // used below.
                if (directive == "%") {
                    out += text;
                } else {
                    // Width and precision count bytes here; the program's
                    // formats with widths only meet plain ASCII.
                    int n = std::snprintf(nullptr, 0, (directive + "s").c_str(), text.c_str());
                    std::string tmp(static_cast<size_t>(n) + 1, '\0');
                    std::snprintf(tmp.data(), tmp.size(), (directive + "s").c_str(), text.c_str());
                    tmp.resize(static_cast<size_t>(n));
                    out += tmp;
                }
                break;
            }
            case 'd':
            case 'i':
                // "ll" matches the long long argument: "%.2d" with 5 becomes "%.2lld" and writes
                // "05".
                std::snprintf(buffer, sizeof buffer, (directive + "lld").c_str(), AsInteger(arg));
                out += buffer;
                break;
            case 'u':
                std::snprintf(buffer, sizeof buffer, (directive + "llu").c_str(),
                              static_cast<unsigned long long>(AsInteger(arg)));
                out += buffer;
                break;
            case 'x':
            case 'X':
                // The conversion letter is kept after "ll", so %X still writes upper-case hex
                // digits.
                std::snprintf(buffer, sizeof buffer, (directive + "ll" + conv).c_str(),
                              static_cast<unsigned long long>(AsInteger(arg)));
                out += buffer;
                break;
            case 'f':
            case 'g':
            case 'e':
                std::snprintf(buffer, sizeof buffer, (directive + conv).c_str(), AsDouble(arg));
                out += buffer;
                break;
            default:
                throw Error("Format invalid or incompatible with argument");
        }
        // Moves i onto the conversion letter; the loop's ++i then steps past it.
        i = j;
    }
    return out;
}

}  // namespace orvel
