#include "platform/services/web_address.h"

#include <cctype>
#include <cstdint>

namespace plat {
namespace {

bool startsWithNoCase(const std::string& s, const char* prefix, size_t& len) {
    len = 0;
    for (; prefix[len] != '\0'; ++len) {
        if (len >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[len])) != prefix[len]) return false;
    }
    return true;
}

// The code point that starts at s[i] and its length in bytes; 0 bytes for anything that is
// not well-formed UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, past U+10FFFF).
size_t codePointAt(const std::string& s, size_t i, uint32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool validUtf8(const std::string& s) {
    uint32_t cp = 0;
    for (size_t i = 0, n = 0; i < s.size(); i += n)
        if ((n = codePointAt(s, i, cp)) == 0) return false;
    return true;
}

// Characters that would make a log line say something else than it holds: C0 and C1
// controls, and the marks that turn or embed the direction of the text after them.
bool misleading(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

bool isWebAddress(const std::string& url) {
    size_t rest = 0;
    if (url.size() > kMaxAddressBytes) return false;
    if (!startsWithNoCase(url, "https://", rest) && !startsWithNoCase(url, "http://", rest)) return false;
    // A host must follow: "http://", "http:///etc/passwd" and "http://?x" are not addresses.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    if (!validUtf8(url)) return false;
    uint32_t cp = 0;
    for (size_t i = 0, n = 0; i < url.size(); i += n) {
        n = codePointAt(url, i, cp);
        if (cp <= 0x20 || misleading(cp)) return false;
    }
    return true;
}

bool isHttpsAddress(const std::string& url) {
    size_t rest = 0;
    return startsWithNoCase(url, "https://", rest) && isWebAddress(url);
}

std::string whyNotALink(const std::string& url) {
    if (url.size() > kMaxAddressBytes) return "longer than " + std::to_string(kMaxAddressBytes) + " bytes";
    if (!validUtf8(url)) return "not valid UTF-8";
    if (!isHttpsAddress(url)) return "not an https address";
    return {};
}

std::string loggableAddress(const std::string& url) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    uint32_t cp = 0;
    for (size_t i = 0, n = 0; i < url.size(); i += n) {
        if (out.size() >= 200) return out + "...";
        n = codePointAt(url, i, cp);
        if (n == 0) {  // not UTF-8: the byte itself, escaped
            const auto ch = static_cast<unsigned char>(url[i]);
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
            n = 1;
        } else if (cp < 0x80 && misleading(cp)) {
            out += "\\x";
            out += hex[cp >> 4];
            out += hex[cp & 15];
        } else if (misleading(cp)) {
            out += "\\u{";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 15];
            out += "}";
        } else {
            out.append(url, i, n);
        }
    }
    return out;
}

}  // namespace plat
