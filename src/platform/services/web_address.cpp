#include "platform/services/web_address.h"

#include <cctype>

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

}  // namespace

bool isWebAddress(const std::string& url) {
    size_t rest = 0;
    if (!startsWithNoCase(url, "https://", rest) && !startsWithNoCase(url, "http://", rest)) return false;
    // A host must follow: "http://", "http:///etc/passwd" and "http://?x" are not addresses.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool isHttpsAddress(const std::string& url) {
    size_t rest = 0;
    return startsWithNoCase(url, "https://", rest) && isWebAddress(url);
}

std::string loggableAddress(const std::string& url) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : url) {
        if (out.size() >= 200) return out + "...";
        if (ch < 0x20 || ch == 0x7f) {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

}  // namespace plat
