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

}  // namespace plat
