/*
 * Supplies the shared text helpers: UTF-8 decoding and encoding, case folding for Latin letters,
 * strict integer parsing, Windows-1252 conversion through iconv, and formatting by edit masks,
 * padding, check digits and trimming. NextCodePoint is the common decoder. An invalid byte yields
 * U+FFFD and advances one byte, so callers tell a stray byte from a real U+FFFD (which advances
 * three) by how far pos moved. Lengths used for padding and masks count code points, not bytes.
 * Each conversion direction has its own iconv descriptor per thread.
 */
#include "util/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "util/errors.h"
#include "util/format.h"

namespace orvel {

// --- UTF-8 -----------------------------------------------------------------

char32_t NextCodePoint(std::string_view text, size_t& pos) {
    // The cast to unsigned keeps comparisons with 0x80 and above correct whatever the signedness
    // of char; pos must be below text.size() on entry.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    // The lead byte narrows the range of the second byte. For example E0 80 80, an overlong
    // encoding of U+0000, fails because 0x80 is below 0xA0.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only encode values below 0x80, so they fall through to the invalid case.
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
        // Consuming only the bad byte lets decoding resynchronise at the next byte.
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text is invalid as a whole.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // Each continuation byte adds six bits. For example "é" is C3 A9: cp starts at 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    for (size_t i = 1; i < length; ++i) {
        unsigned char b = byte(pos + i);
        bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            // Only the lead byte is consumed, so the bytes after it are decoded again on their
            // own.
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += length;
    return cp;
}

// Encodes in one to four bytes by magnitude; for example 0xE9 gives C3 A9 and 0x20AC gives E2 82
// AC.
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
    // Every invalid byte counts as one character.
    for (size_t pos = 0; pos < text.size(); ++count) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            NextCodePoint(text, pos);
    }
    return count;
}

// --- Letter case -----------------------------------------------------------

char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 capitals sit exactly 32 below their small letters; 0xD7, the multiplication sign,
    // has no case, and ß (0xDF) lies outside the range and stays as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // À..Þ except ×
    // The small form of Ÿ lies in Latin-1, away from the Extended-A pairs.
    if (c == 0x178) return 0xFF;                             // Ÿ
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs its letters as upper/lower, on even code
        // points in two stretches and on odd ones in the other two.
        bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        // For example Ā (0x100, even) folds to 0x101, Ĺ (0x139, odd) to 0x13A, and ſ (0x17F) stays
        // because it is in neither stretch.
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
    // c is a small letter exactly when folding c - 1 gives c. For ā (0x101), FoldCase(0x100) is
    // 0x101, so the result is 0x100.
    if (c > 0x100 && c <= 0x17F && FoldCase(c - 1) == c) return c - 1;
    return c;
}

// Every mapping here keeps the UTF-8 byte length, and stray bytes are copied unchanged, so folded
// text can be searched byte by byte.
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

// Walks both strings one code point at a time. "É" (C3 89) matches "é" (C3 A9) because both fold
// to 0xE9. A string that is only a prefix of the other fails the final check.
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
    // An empty search text counts as not found, although find would report a match at 0.
    if (sub.empty()) return false;
    return FoldedText(text).find(FoldedText(sub)) != std::string::npos;
}

// --- Integer conversion ----------------------------------------------------

void ThrowNotAnInteger(std::string_view text) {
    throw EConvertError(Format("'%s' is not a valid integer value", std::string(text)));
}

// Accepts leading spaces only, then an optional sign, then an optional "$" or "0x" hex prefix and
// digits; trailing blanks or any other character throw EConvertError.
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
    // A text that is empty, or is only a sign or prefix, such as "-" or "$", has no digits and is
    // rejected.
    if (i == text.size()) ThrowNotAnInteger(text);
    // Hex accepts the full 32-bit pattern, so "$FFFFFFFF" reads as -1. Decimal allows one more on
    // the negative side so that -2147483648 parses.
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
        // Checking after every digit keeps value at most 0xFFFFFFFF times 16 plus 15, well inside
        // uint64_t.
        if (value > limit) ThrowNotAnInteger(text);
    }
    uint32_t bits = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic avoids signed overflow: 2147483648 becomes the bit pattern
    // 0x80000000, which reads as INT_MIN.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

// Only conversion failures give the default; other exceptions still propagate.
int StrToIntDef(std::string_view text, int defaultValue) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

int DigitsToInt(std::string_view text) {
    // Plain decimal digits only, with no sign, blanks or prefix. Capping at ten characters
    // (leading zeros included) keeps the int64_t sum from overflowing before the range check.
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
        // iconv_open reports an unsupported conversion with (iconv_t)-1; this becomes an Error
        // before the object exists.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw Error(Format("iconv cannot convert %s to %s", from, to));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text, appending to out; at a sequence the target cannot hold,
    // onFailure appends its replacement to out and answers how many input
    // bytes it stands for.
    template <class OnFailure>
    void ConvertInto(std::string_view text, std::string& out, OnFailure onFailure) {
        // Resets the conversion state so that nothing from a previous call carries over.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // iconv advances in, inLeft and outPtr itself, so whatever it produced is appended
            // even when it stops with an error.
            size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            int error = errno;
            out.append(buffer, outPtr - buffer);
            if (rc != static_cast<size_t>(-1)) continue;
            // E2BIG only means the buffer is full; the loop continues with an empty buffer. Other
            // errors hand the rest of the input to onFailure, which must return at least one byte
            // for the loop to move on.
            if (error == E2BIG) continue;
            size_t skip = onFailure(std::string_view(in, inLeft), out);
            in += skip;
            inLeft -= skip;
        }
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string Utf8ToWin1252(std::string_view text, size_t* replaced) {
    // thread_local because a descriptor carries conversion state and cannot be shared between
    // threads.
    thread_local Converter converter("WINDOWS-1252", "UTF-8");
    auto onFailure = [replaced](std::string_view rest, std::string& out) {
        size_t pos = 0;
        char32_t cp = NextCodePoint(rest, pos);
        // These five code points stand for byte values that Windows-1252 leaves undefined, and
        // Win1252ToUtf8 turns such bytes into them; writing the raw byte back lets that text
        // round-trip.
        bool undefinedByte = cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D;
        out += undefinedByte ? static_cast<char>(cp) : '?';
        // Only real losses are counted. The counter is only ever incremented here, so the caller
        // must set it to zero first.
        if (!undefinedByte && replaced) ++*replaced;
        return pos;
    };
    // ASCII is the same in both: only the runs of other characters go through
    // iconv (exports are mostly ASCII and padding).
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && ascii(text[end])) ++end;
        out.append(text.substr(pos, end - pos));
        pos = end;
        while (end < text.size() && !ascii(text[end])) ++end;
        // Runs of ASCII are copied and the non-ASCII runs between them are converted, in
        // alternation until the text ends.
        if (end > pos) converter.ConvertInto(text.substr(pos, end - pos), out, onFailure);
        pos = end;
    }
    return out;
}

std::string Win1252ToUtf8(std::string_view text) {
    thread_local Converter converter("UTF-8", "WINDOWS-1252");
    std::string out;
    out.reserve(text.size() * 2 + 4);
    converter.ConvertInto(text, out, [](std::string_view rest, std::string& out) {
        // A byte that iconv will not map becomes the code point of the same value.
        AppendUtf8(out, static_cast<unsigned char>(rest[0]));
        return size_t{1};
    });
    return out;
}

// --- Text operations -------------------------------------------------------

std::string StripAccents(std::string_view text) {
    // One ASCII letter per code point from U+00C0; characters without a single plain letter, such
    // as Æ, Ø or ×, map to a blank.
    static constexpr std::string_view kLatin1 =  // U+00C0 .. U+00FF
        "AAAAAA CEEEEIIII NOOOOO  UUUUY  aaaaaa ceeeeiiii nooooo  uuuuy y";
    static_assert(kLatin1.size() == 64);
    // Trimming happens before mapping, so blanks produced from characters inside the text stay.
    // For example "  Ação " gives "Acao".
    text = Trim(text);
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = NextCodePoint(text, pos);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp >= 0xC0 && cp <= 0xFF) {
            out += kLatin1[cp - 0xC0];
        } else {
            // Any other non-ASCII character, invalid bytes included, becomes a blank, so the
            // result is always ASCII.
            out += cp == 0x178 ? 'Y' : ' ';
        }
    }
    return out;
}

std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) out.push_back(NextCodePoint(text, pos));
    return out;
}

// Splits a mask into positions, which take value characters, and literals. A backslash makes the
// next character a literal, and "_" shows as a blank.
struct EditMask {
    struct Item {
        bool position;
        char32_t literal;
    };
    std::vector<Item> items;
    size_t positions = 0;
    bool fromRight = false;     // '!'
    bool valueHasLiterals = true;

    explicit EditMask(std::string_view mask) {
        for (size_t pos = 0; pos < mask.size();) {
            char32_t c = NextCodePoint(mask, pos);
            if (c == '\\') {
                if (pos < mask.size()) items.push_back({false, NextCodePoint(mask, pos)});
            } else if (c == ';') {
                // Only the character right after ";" is read. A "0" there means the value holds
                // just the position characters, without the mask's literals.
                valueHasLiterals = !(pos < mask.size() && mask[pos] == '0');
                break;
            } else if (c == '!') {
                fromRight = true;
            } else if (c == '>' || c == '<') {
                // case conversion: takes no room
            } else if (c < 0x80 && std::string_view("09#LlAaCc").find(static_cast<char>(c)) != std::string_view::npos) {
                items.push_back({true, 0});
                ++positions;
            } else {
                items.push_back({false, c == '_' ? U' ' : c});
            }
        }
    }
};

}  // namespace

// Fills positions from the value, left to right. In right-aligned mode with a bare value, surplus
// leading characters go out before the mask and missing ones leave the first positions blank. For
// example, with "!000.000.000-00;0", "1234567890" gives " 12.345.678-90".
std::string FormatMaskText(std::string_view editMask, std::string_view value) {
    EditMask mask(editMask);
    std::vector<char32_t> chars = CodePoints(value);
    std::string out;
    out.reserve(mask.items.size() + value.size());
    size_t next = 0;
    size_t blanksFirst = 0;
    if (!mask.valueHasLiterals && mask.fromRight) {
        if (chars.size() > mask.positions) {
            for (; next < chars.size() - mask.positions; ++next) AppendUtf8(out, chars[next]);
        } else {
            blanksFirst = mask.positions - chars.size();
        }
    }
    for (const auto& item : mask.items) {
        if (!item.position) {
            AppendUtf8(out, item.literal);
            // When the value carries literals, a value character equal to the literal is consumed
            // with it, so "123.456" in "000.000" keeps one dot.
            if (mask.valueHasLiterals && next < chars.size() && chars[next] == item.literal) ++next;
        } else if (blanksFirst > 0) {
            out += ' ';
            --blanksFirst;
        } else if (next < chars.size()) {
            AppendUtf8(out, chars[next++]);
        } else {
            out += ' ';
        }
    }
    // Characters beyond the last position are appended, so no input is dropped.
    for (; next < chars.size(); ++next) AppendUtf8(out, chars[next]);
    return out;
}

std::string FormatCpfCnpj(std::string_view value, int kind) {
    static constexpr const char* kMasks[] = {"!000.000.000-00;0", "!00.000.000/0000-00;0"};
    std::string digits = DigitsOnly(value);
    // Non-digits are removed first. Kind 0 selects the 11-digit mask and kind 1 the 14-digit one;
    // any other kind, or no digits, gives an empty string.
    if (digits.empty() || kind < 0 || kind > 1) return {};
    return FormatMaskText(kMasks[kind], digits);
}

namespace {

// Byte offset after the first count characters of text.
size_t OffsetOfCharacter(std::string_view text, size_t count) {
    size_t pos = 0;
    // Stops at the end of the text, so a count beyond it yields text.size().
    for (; count > 0 && pos < text.size(); --count) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            NextCodePoint(text, pos);
    }
    return pos;
}

void AppendRepeated(std::string& out, char32_t fill, size_t count) {
    if (fill < 0x80) {
        out.append(count, static_cast<char>(fill));
        return;
    }
    std::string one;
    AppendUtf8(one, fill);
    for (size_t i = 0; i < count; ++i) out += one;
}

}  // namespace

// Right-aligns to length code points. Longer text keeps its last characters: "12345" to 3 gives
// "345". A length of zero or below appends nothing.
void AppendPadLeft(std::string& out, std::string_view text, int length, char32_t fill) {
    size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
    size_t count = CharacterCount(text);
    if (count < wanted) {
        AppendRepeated(out, fill, wanted - count);
        out += text;
    } else {
        out += text.substr(OffsetOfCharacter(text, count - wanted));
    }
}

// Left-aligns. Longer text keeps its first characters: "abc" to 5 with '.' gives "abc..".
void AppendPadRight(std::string& out, std::string_view text, int length, char32_t fill) {
    size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
    size_t count = CharacterCount(text);
    if (count < wanted) {
        out += text;
        AppendRepeated(out, fill, wanted - count);
    } else {
        out += text.substr(0, OffsetOfCharacter(text, wanted));
    }
}

std::string PadLeft(std::string_view text, int length, char32_t fill) {
    std::string out;
    AppendPadLeft(out, text, length, fill);
    return out;
}

std::string PadRight(std::string_view text, int length, char32_t fill) {
    std::string out;
    AppendPadRight(out, text, length, fill);
    return out;
}

// Lists, in parentheses, every number from 1 to 2^(max+1) - 1 that has bit value set. For example
// value 1 and max 2 give "(2, 3, 6, 7)". A value outside 0..30 or a negative max gives "()".
std::string BitmapValueList(int value, int max) {
    std::string out = "(";
    if (value >= 0 && value <= 30 && max >= 0) {
        // Capping at 31 bits keeps the shift below the width of uint32_t.
        const uint32_t all = (max >= 30) ? 0x7FFFFFFFu : (1u << (max + 1)) - 1;
        const uint32_t bit = 1u << value;
        // Only the numbers with the bit set: the next one after n is the
        // following number with the bit forced on.
        for (uint32_t n = bit; n <= all && n != 0; n = (n + 1) | bit) {
            if (out.size() > 1) out += ", ";
            out += std::to_string(n);
        }
    }
    return out + ")";
}

std::string WithTrailingDelimiter(std::string_view path) {
    std::string out(path);
    // An empty path yields "/".
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

int Mod10CheckDigit(std::string_view digits) {
    for (size_t pos = 0; pos < digits.size();) {
        size_t start = pos;
        char32_t c = NextCodePoint(digits, pos);
        // The whole text is checked first, and the first non-digit is reported on its own.
        if (c < '0' || c > '9') ThrowNotAnInteger(digits.substr(start, pos - start));
    }
    int sum = 0;
    bool double_ = true;  // the last digit weighs 2
    // Weights alternate 2, 1 from the rightmost digit, and a two-digit product is reduced by 9.
    // For example "7992739871" sums to 67, giving 3. An empty text gives 0.
    for (size_t i = digits.size(); i-- > 0; double_ = !double_) {
        int product = (digits[i] - '0') * (double_ ? 2 : 1);
        sum += product >= 10 ? product - 9 : product;
    }
    int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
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
