#include "platform/data/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace plat {
namespace {

using json = nlohmann::json;

std::string kindOf(mode_t m) {
    if (S_ISDIR(m)) return "is a directory, not a file";
    if (S_ISFIFO(m)) return "is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(m) || S_ISBLK(m)) return "is a device, not a regular file";
    if (S_ISSOCK(m)) return "is a socket, not a regular file";
    if (S_ISLNK(m)) return "is a symbolic link, not a regular file";
    return "is not a regular file";
}

std::string tooLarge(size_t maxBytes) { return "is larger than " + std::to_string(maxBytes) + " bytes"; }

// Length of the UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t utf8Length(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 && b >= 0xc2 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e && b <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    return n;
}

// Escapes what may not reach a terminal as it is; with `quotes` also " and \.
std::string escaped(std::string_view s, size_t maxBytes, bool quotes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        auto b = static_cast<unsigned char>(s[i]);
        size_t n = utf8Length(s, i);
        if (n == 1 && b >= 0x20 && b != 0x7f) {
            if (quotes && (b == '"' || b == '\\')) out += '\\';
            out += static_cast<char>(b);
        } else if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xf];
        }
        ++i;
    }
    return out;
}

// The parser's reason without its "[json.exception...] parse error at ...: " head and
// without the text it had read: the message names the fault, it does not repeat the file.
std::string parserReason(const std::string& what) {
    std::string r = what;
    if (size_t at = r.find("parse error"); at != std::string::npos) {
        size_t colon = r.find(": ", at);
        if (colon != std::string::npos) r = r.substr(colon + 2);
    }
    if (size_t lr = r.find("; last read: "); lr != std::string::npos) {
        size_t expected = r.rfind("; expected ");
        r = r.substr(0, lr) + (expected != std::string::npos && expected > lr ? r.substr(expected) : "");
    }
    return printable(r, 200);
}

// The parser reads through this iterator, which keeps the farthest byte it was asked for:
// where the events below happen in the text.
struct CountingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char** mark = nullptr;

    reference operator*() const { return *p; }
    CountingIterator& operator++() {
        ++p;
        if (p > *mark) *mark = p;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p == o.p; }
    bool operator!=(const CountingIterator& o) const { return p != o.p; }
};

// Builds the document like the library's own parser, with the checks of this file.
class Builder {
public:
    Builder(std::string_view text, const char*& mark) : text_(text), mark_(mark) {}

    json root;
    bool failed = false;
    size_t faultAt = 0;
    std::string faultWhat;

    bool null() { return put(json(nullptr)); }
    bool boolean(bool b) { return put(json(b)); }
    bool number_integer(json::number_integer_t n) { return put(json(n)); }
    bool number_unsigned(json::number_unsigned_t n) { return put(json(n)); }
    bool number_float(json::number_float_t f, const std::string& raw) {
        if (raw.find_first_of(".eE") == std::string::npos) {
            size_t at = text_.rfind(raw, offset());
            return fault(at == std::string_view::npos ? offset() : at, "a whole number too large to hold");
        }
        return put(json(f));
    }
    bool string(std::string& s) { return put(json(std::move(s))); }
    bool binary(json::binary_t&) { return fault(offset(), "binary values are not JSON"); }

    bool start_object(size_t) { return open(json::object()); }
    bool start_array(size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        // The key's closing quote was the last byte read; its opening quote is the first
        // unescaped one before it.
        size_t end = offset() == 0 ? 0 : offset() - 1, start = end;
        while (start > 0) {
            --start;
            if (text_[start] != '"') continue;
            size_t slashes = 0;
            while (start > slashes && text_[start - 1 - slashes] == '\\') ++slashes;
            if (slashes % 2 == 0) break;
        }
        auto& seen = keys_.back();
        if (auto it = seen.find(k); it != seen.end())
            return fault(start, "the key " + quote(k) + " appears twice in one object (first at " +
                                    placeOf(text_, it->second) + ")");
        seen.emplace(k, start);
        key_ = std::move(k);
        return true;
    }

    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        size_t at = position > 0 ? position - 1 : 0;
        if (e.id == 406)  // the place is where the number ends; it starts a token's length before
            return fault(position >= token.size() ? position - token.size() : 0, "a number too large to hold");
        return fault(at, parserReason(e.what()));
    }

private:
    size_t offset() const { return static_cast<size_t>(mark_ - text_.data()); }

    bool fault(size_t at, std::string what) {
        if (!failed) {
            failed = true;
            faultAt = at;
            faultWhat = std::move(what);
        }
        return false;
    }

    // The value's slot in its container (or the root); the containers on the stack are each
    // the last element of the one below, so the pointers stay valid.
    json* put(json v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& top = *stack_.back();
        if (top.is_array()) {
            top.get_ref<json::array_t&>().push_back(std::move(v));
            return &top.get_ref<json::array_t&>().back();
        }
        json& slot = top.get_ref<json::object_t&>()[key_];
        slot = std::move(v);
        return &slot;
    }

    bool open(json v) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth)
            return fault(offset() == 0 ? 0 : offset() - 1,
                         "arrays and objects are nested more than " + std::to_string(kMaxJsonDepth) + " deep");
        stack_.push_back(put(std::move(v)));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    std::string_view text_;
    const char*& mark_;
    std::vector<json*> stack_;
    std::vector<std::map<std::string, size_t, std::less<>>> keys_;
    std::string key_;
};

// The common case, quickly: a well-formed file read straight into the document, without the
// bookkeeping the builder above keeps for its messages. It gives up (false) at anything it does
// not take plainly (a fault, a \u escape, a number at the edge of what a double or 64 bits
// hold, a key twice, nesting at the cap), and the builder then reads the text again and says
// what is wrong, or takes it. What it does take, it takes exactly as the builder would.
class QuickReader {
public:
    explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool read(json& out) {
        space();
        if (!value(out, 0)) return false;
        space();
        return p_ == end_;
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = nullptr; return literal("null");
            default: return number(out);
        }
    }

    bool object(json& out, int depth) {
        if (depth > kMaxJsonDepth) return false;
        ++p_;
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !string(key)) return false;
            space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            space();
            auto [slot, fresh] = members.emplace(std::move(key), json());
            if (!fresh || !value(slot->second, depth)) return false;
            space();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
    }

    bool array(json& out, int depth) {
        if (depth > kMaxJsonDepth) return false;
        ++p_;
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!value(items.emplace_back(), depth)) return false;
            space();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
    }

    // At the opening quote; plain characters, UTF-8 and the short escapes.
    bool string(std::string& out) {
        ++p_;
        const char* run = p_;
        for (;;) {
            if (p_ == end_) return false;
            const auto b = static_cast<unsigned char>(*p_);
            if (b == '"') break;
            if (b < 0x20) return false;
            if (b == '\\') {
                out.append(run, p_);
                if (++p_ == end_) return false;
                switch (*p_) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    default: return false;  // \u and anything else: the builder's
                }
                run = ++p_;
                continue;
            }
            if (b >= 0x80) {
                const size_t n = wellFormedUtf8(static_cast<size_t>(end_ - p_));
                if (n == 0) return false;
                p_ += n;
                continue;
            }
            ++p_;
        }
        out.append(run, p_);
        ++p_;
        return true;
    }

    // The length of the UTF-8 sequence at p_ if it is a well-formed one (no overlong forms, no
    // surrogates, nothing past U+10FFFF), else 0.
    size_t wellFormedUtf8(size_t left) const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        auto in = [&](size_t i, unsigned lo, unsigned hi) { return i < left && u[i] >= lo && u[i] <= hi; };
        const unsigned b = u[0];
        if (b >= 0xc2 && b <= 0xdf) return in(1, 0x80, 0xbf) ? 2 : 0;
        if (b >= 0xe0 && b <= 0xef) {
            const unsigned lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
            return in(1, lo, hi) && in(2, 0x80, 0xbf) ? 3 : 0;
        }
        if (b >= 0xf0 && b <= 0xf4) {
            const unsigned lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
            return in(1, lo, hi) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
        }
        return 0;
    }

    bool number(json& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ - from;
        };
        const char* whole = p_;
        const auto wholeDigits = digits();
        if (wholeDigits == 0 || (*whole == '0' && wholeDigits > 1)) return false;
        bool isFloat = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (digits() == 0) return false;
            isFloat = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return false;
            isFloat = true;
        }
        if (isFloat) {
            double d = 0;
            if (!readDouble(start, p_, d) || !std::isfinite(d) || (d == 0 && !zeroWritten(start))) return false;
            out = d;
        } else if (negative) {
            int64_t n = 0;
            const auto r = std::from_chars(start, p_, n);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = n;
        } else {
            uint64_t n = 0;
            const auto r = std::from_chars(start, p_, n);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = n;
        }
        return true;
    }

    // The number's text from `from` to `to` as a double, all of it or nothing.
    static bool readDouble(const char* from, const char* to, double& d) {
#if defined(__cpp_lib_to_chars)
        const auto r = std::from_chars(from, to, d);
        return r.ec == std::errc() && r.ptr == to;
#else
        // The web page's C++ library reads no floats with from_chars: strtod reads them, in the
        // "C" locale the program never leaves, from a copy that ends where the number does.
        char text[64];
        const size_t n = static_cast<size_t>(to - from);
        if (n >= sizeof text) return false;  // the checking reader takes a number that long
        std::memcpy(text, from, n);
        text[n] = 0;
        char* end = nullptr;
        errno = 0;
        d = std::strtod(text, &end);
        return errno == 0 && end == text + n;
#endif
    }

    // A float that came out 0 is taken only when its digits are all zeros (not a tiny number
    // that ran out of range).
    bool zeroWritten(const char* start) const {
        for (const char* q = start; q != p_ && *q != 'e' && *q != 'E'; ++q)
            if (*q >= '1' && *q <= '9') return false;
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

std::string placeOf(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string JsonFault::place() const { return "line " + std::to_string(line) + ", column " + std::to_string(column); }

std::string quote(std::string_view s, size_t maxBytes) { return "\"" + escaped(s, maxBytes, true) + "\""; }

std::string printable(std::string_view s, size_t maxBytes) { return escaped(s, maxBytes, false); }

FileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error, Links links,
                         int* systemError) {
    out.clear();
    int ignored = 0;
    int& sysErr = systemError ? *systemError : ignored;
    sysErr = 0;
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a
    // device may do something.
    struct stat st {};
    int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
        if (errno == ENOENT) return FileRead::Missing;
        sysErr = errno;
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": " + kindOf(st.st_mode);
        return FileRead::Failed;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = path + ": " + tooLarge(maxBytes);
        return FileRead::Failed;
    }
    // Something else may take its place in between: never wait on it, never follow a link
    // that was not there, and look again at what was opened.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        if (errno != ELOOP) sysErr = errno;
        error = path + ": " + (errno == ELOOP ? kindOf(S_IFLNK) : "cannot be read (" + std::string(std::strerror(errno)) + ")");
        return FileRead::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": " + kindOf(st.st_mode);
        ::close(fd);
        return FileRead::Failed;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            sysErr = errno;
            error = path + ": cannot be read (" + std::strerror(errno) + ")";
            ::close(fd);
            out.clear();
            return FileRead::Failed;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            error = path + ": " + tooLarge(maxBytes);
            ::close(fd);
            out.clear();
            return FileRead::Failed;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileRead::Ok;
}

std::string whatIsAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        return ::stat(path.c_str(), &target) == 0 ? kindOf(S_IFLNK) : "is a symbolic link to nothing, not a regular file";
    }
    return kindOf(st.st_mode);
}

int openRegularFileForWriting(const std::string& path, int flags, std::string& error, unsigned mode) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) {
        const int err = errno;
        // A link (ELOOP), a FIFO nobody reads (ENXIO), a directory (EISDIR): say what it is.
        const std::string what = whatIsAt(path);
        error = path + ": " + (what.empty() ? "cannot be written (" + std::string(std::strerror(err)) + ")" : what);
        errno = err;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": " + kindOf(st.st_mode);
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // A regular file never blocks; later writes need not be told otherwise.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool parseJson(std::string_view text, json& out, JsonFault& fault) {
    {
        json quick;
        if (QuickReader(text).read(quick)) {
            out = std::move(quick);
            return true;
        }
    }
    const char* mark = text.data();
    Builder b(text, mark);
    CountingIterator first{text.data(), &mark}, last{text.data() + text.size(), &mark};
    bool ok = false;
    try {
        ok = json::sax_parse(first, last, &b) && !b.failed;
    } catch (const json::exception& e) {  // the parser reports through the builder; a guard all the same
        b.parse_error(static_cast<size_t>(mark - text.data()), {}, e);
    }
    if (ok) {
        out = std::move(b.root);
        return true;
    }
    size_t at = b.faultAt > text.size() ? text.size() : b.faultAt;
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    fault.line = line;
    fault.column = at - lineStart + 1;
    fault.what = b.failed ? b.faultWhat : "the text is not JSON";
    return false;
}

FileRead readJsonFile(const std::string& path, size_t maxBytes, json& out, std::string& error, Links links) {
    std::string text;
    FileRead r = readRegularFile(path, maxBytes, text, error, links);
    if (r != FileRead::Ok) return r;
    JsonFault f;
    if (!parseJson(text, out, f)) {
        error = path + ": " + f.place() + ": " + f.what;
        return FileRead::Failed;
    }
    return FileRead::Ok;
}

}  // namespace plat
