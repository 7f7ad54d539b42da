#include "util/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "util/errors.h"
#include "util/format.h"

namespace orvel {

// --- UTF-8 -----------------------------------------------------------------

char32_t NextCodePoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char b = byte(pos + i);
        bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        if (NextCodePoint(text, pos) == 0xFFFD && pos == start + 1) return false;
    }
    return true;
}

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) NextCodePoint(text, pos);
    return count;
}

// --- Letter case -----------------------------------------------------------

char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // À..Þ except ×
    if (c == 0x178) return 0xFF;                             // Ÿ
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs its letters as upper/lower, on even code
        // points in two stretches and on odd ones in the other two.
        bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131) return c;  // dotted and dotless i stand alone
        if (evenUpper && c % 2 == 0) return c + 1;
        if (oddUpper && c % 2 == 1) return c + 1;
    }
    return c;
}

char32_t UpperCaseOf(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c > 0x100 && c <= 0x17F && FoldCase(c - 1) == c) return c - 1;
    return c;
}

std::string FoldedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++pos;
        } else {
            size_t start = pos;
            char32_t cp = NextCodePoint(text, pos);
            if (cp == 0xFFFD && pos == start + 1) {
                out += text[start];  // keep a stray byte as it is
            } else {
                AppendUtf8(out, FoldCase(cp));
            }
        }
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (FoldCase(ca) != FoldCase(cb)) return false;
            ++i;
            ++j;
        } else if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

bool ContainsText(std::string_view text, std::string_view sub) {
    if (sub.empty()) return false;
    return FoldedText(text).find(FoldedText(sub)) != std::string::npos;
}

// --- Integer conversion ----------------------------------------------------

void ThrowNotAnInteger(std::string_view text) {
    throw EConvertError(Format("'%s' is not a valid integer value", std::string(text)));
}

int StrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) ThrowNotAnInteger(text);
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            ThrowNotAnInteger(text);
        }
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit) ThrowNotAnInteger(text);
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

int StrToIntDef(std::string_view text, int defaultValue) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

int DigitsToInt(std::string_view text) {
    if (text.empty() || text.size() > 10) ThrowNotAnInteger(text);
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') ThrowNotAnInteger(text);
        value = value * 10 + (c - '0');
    }
    if (value > 2147483647) ThrowNotAnInteger(text);
    return static_cast<int>(value);
}

// --- Windows-1252 ----------------------------------------------------------

namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw Error(Format("iconv cannot convert %s to %s", from, to));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; at a sequence the target cannot hold, onFailure appends
    // its replacement to out and answers how many input bytes it stands for.
    template <class OnFailure>
    std::string Convert(std::string_view text, OnFailure onFailure) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(text.size() * 2 + 4);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            int error = errno;
            out.append(buffer, outPtr - buffer);
            if (rc != static_cast<size_t>(-1)) continue;
            if (error == E2BIG) continue;
            size_t skip = onFailure(std::string_view(in, inLeft), out);
            in += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string Utf8ToWin1252(std::string_view text) {
    thread_local Converter converter("WINDOWS-1252", "UTF-8");
    return converter.Convert(text, [](std::string_view rest, std::string& out) {
        size_t pos = 0;
        char32_t cp = NextCodePoint(rest, pos);
        bool undefinedByte = cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D;
        out += undefinedByte ? static_cast<char>(cp) : '?';
        return pos;
    });
}

std::string Win1252ToUtf8(std::string_view text) {
    thread_local Converter converter("UTF-8", "WINDOWS-1252");
    return converter.Convert(text, [](std::string_view rest, std::string& out) {
        AppendUtf8(out, static_cast<unsigned char>(rest[0]));
        return size_t{1};
    });
}

std::string_view Trim(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    return TrimRight(text.substr(start));
}

std::string_view TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(0, end);
}

}  // namespace orvel
