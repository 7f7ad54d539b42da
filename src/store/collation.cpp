#include "store/collation.h"

#include "util/text.h"

#include <cstdint>

namespace orvel::store {

namespace {

// Decodes one UTF-8 code point at s[i], advancing i; invalid bytes decode as
// themselves so that any byte string still has a total order.
inline uint32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return c;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Upper case, keeping accents (Latin-1 range and ASCII).
inline uint32_t UpperKeepAccent(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    if (cp == 0xFF) return 0x178;
    return cp;
}

// Upper case without accents: the primary weight.
inline uint32_t BaseLetter(uint32_t cp) {
    cp = UpperKeepAccent(cp);
    if (cp < 0xC0) return cp;
    if (cp <= 0xC5) return 'A';
    if (cp == 0xC7) return 'C';
    if (cp >= 0xC8 && cp <= 0xCB) return 'E';
    if (cp >= 0xCC && cp <= 0xCF) return 'I';
    if (cp == 0xD1) return 'N';
    if ((cp >= 0xD2 && cp <= 0xD6) || cp == 0xD8) return 'O';
    if (cp >= 0xD9 && cp <= 0xDC) return 'U';
    if (cp == 0xDD || cp == 0x178) return 'Y';
    return cp;
}

}  // namespace

int CompareTextInsensitive(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int secondary = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            // Fast path for ASCII.
            unsigned char ua = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
            unsigned char ub = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
            if (ua != ub) return ua < ub ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        uint32_t pa = NextCodePoint(a, i);
        uint32_t pb = NextCodePoint(b, j);
        uint32_t ba = BaseLetter(pa), bb = BaseLetter(pb);
        if (ba != bb) return ba < bb ? -1 : 1;
        if (secondary == 0) {
            uint32_t sa = UpperKeepAccent(pa), sb = UpperKeepAccent(pb);
            if (sa != sb) secondary = sa < sb ? -1 : 1;
        }
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return secondary;
}


void AppendInsensitiveSortKey(std::string& out, std::string_view text) {
    // The letters without case and accents first, then with their accents:
    // the two levels on which CompareTextInsensitive decides.
    for (size_t i = 0; i < text.size();) AppendUtf8(out, BaseLetter(NextCodePoint(text, i)));
    out += '\0';
    for (size_t i = 0; i < text.size();) AppendUtf8(out, UpperKeepAccent(NextCodePoint(text, i)));
    out += '\0';
}

}  // namespace orvel::store
