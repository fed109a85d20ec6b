#include "platform/services/file_prefs.h"

#include "platform/data/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

namespace plat {
namespace {

// A store holds a few dozen keys; a file far larger than that is not one of ours.
constexpr size_t kMaxFileBytes = 1u << 20;

std::string errnoText(int err) { return std::strerror(err); }

// Flushes a directory so that a rename in it survives a power cut. File systems that cannot
// flush a directory say so with EINVAL; there is nothing more to do on them.
bool syncDir(const std::string& dir, int& err) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    err = ok ? 0 : errno;
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const std::string& text, int& err) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string quoted(const std::string& key) {
    // The key as JSON writes it, so that odd characters show plainly in the message.
    return plat::quote(key);
}

// What is wrong with the file's text, or empty when it holds a valid store.
std::string check(const std::string& text, std::map<std::string, int>& out) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "the file is empty";
    nlohmann::json doc;
    JsonFault fault;
    if (!parseJson(text, doc, fault)) return fault.place() + ": " + fault.what;
    if (!doc.is_object()) return std::string("the top level is ") + doc.type_name() + ", not an object";
    for (const auto& [key, value] : doc.items()) {
        bool fits = false;
        if (value.is_number_unsigned()) {
            fits = value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
        } else if (value.is_number_integer()) {
            auto v = value.get<int64_t>();
            fits = v >= INT_MIN && v <= INT_MAX;
        }
        if (!fits) {
            std::string what = value.is_number_integer() ? "an integer out of range"
                                                         : std::string("a ") + value.type_name();
            return "the value of key " + quoted(key) + " is " + what + ", not an int";
        }
        out[key] = value.get<int>();
    }
    return {};
}

}  // namespace

FilePrefs::FilePrefs(std::string dir, std::string fileName)
    : dir_(std::move(dir)), path_(dir_ + "/" + fileName) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !std::filesystem::is_directory(dir_, ec)) {
        loadError_ = "preferences dir " + dir_ + " cannot be used (" +
                     (ec ? ec.message() : std::string("it is not a directory")) +
                     "); nothing will be saved";
        return;
    }
    // A write that was cut off leaves its temporary file behind; the real file is whole.
    const std::string tmpPrefix = fileName + ".tmp-";
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, tmpPrefix.size(), tmpPrefix) == 0) leftovers.push_back(it->path());
    }
    for (const auto& p : leftovers) std::filesystem::remove(p, ec);
    load();
}

void FilePrefs::load() {
    // Only a regular file of ours is read: a link could point anywhere, and a FIFO or a
    // device would never end. Whatever is there instead is put aside like a damaged file.
    std::string text, problem;
    FileRead r = readRegularFile(path_, kMaxFileBytes, text, problem, Links::Refuse);
    if (r == FileRead::Missing) return;
    if (r == FileRead::Failed) {
        problem = "it " + problem.substr(std::min(problem.size(), path_.size() + 2));  // the path leads already
    } else {
        std::map<std::string, int> loaded;
        problem = check(text, loaded);
        if (problem.empty()) {
            values_ = std::move(loaded);
            return;
        }
    }
    loadError_ = "preferences file " + path_ + " is damaged: " + problem;
    if (keepDamagedAside()) {
        loadError_ += "; it was kept as " + damagedPath_ + " and the preferences start empty";
    } else {
        loadError_ += "; it could not be moved aside (" + lastError_ +
                      "), so it stays in place and no preference will be saved";
        lastError_.clear();
    }
}

bool FilePrefs::keepDamagedAside() {
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) {
                lastError_ = errnoText(errno);
                damagedInPlace_ = true;
                return false;
            }
            // No atomic no-replace rename on this file system: look first, then rename.
            struct stat st;
            if (::lstat(name.c_str(), &st) == 0) continue;
            if (::rename(path_.c_str(), name.c_str()) != 0) {
                lastError_ = errnoText(errno);
                damagedInPlace_ = true;
                return false;
            }
        }
        int err = 0;
        syncDir(dir_, err);
        damagedPath_ = name;
        damagedInPlace_ = false;
        return true;
    }
    lastError_ = "no free name beside it";
    damagedInPlace_ = true;
    return false;
}

int FilePrefs::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool FilePrefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

std::map<std::string, int> FilePrefs::all() const { return values_; }

bool FilePrefs::writeFailing(const std::string& why) {
    lastError_ = why;
    if (!unsaved_ && onWriteFailed) onWriteFailed(why);
    unsaved_ = true;
    return false;
}

bool FilePrefs::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !unsaved_) {
        lastError_.clear();
        return true;
    }
    const std::string head = "cannot save preference " + quoted(key) + " to " + path_ + ": ";
    try {
        (void)nlohmann::json(key).dump();
    } catch (const nlohmann::json::type_error&) {
        lastError_ = head + "the key is not valid UTF-8";
        return false;
    }
    // From here on memory has the value, saved or not.
    values_[key] = value;
    if (damagedInPlace_ && !keepDamagedAside())
        return writeFailing(head + "the damaged file there could not be moved aside (" + lastError_ + ")");

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values_) doc[k] = v;
    const std::string text = doc.dump(2) + "\n";

    std::string tmp = path_ + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return writeFailing(head + "creating a temporary file failed (" + errnoText(errno) + ")");
    int err = 0;
    const char* step = nullptr;
    if (!writeAll(fd, text, err)) {
        step = "writing";
    } else if (::fsync(fd) != 0) {
        err = errno;
        step = "flushing";
    }
    if (::close(fd) != 0 && step == nullptr) {
        err = errno;
        step = "closing";
    }
    if (step == nullptr && ::rename(tmp.c_str(), path_.c_str()) != 0) {
        err = errno;
        step = "renaming";
    }
    if (step != nullptr) {
        ::unlink(tmp.c_str());
        return writeFailing(head + step + " the temporary file failed (" + errnoText(err) + ")");
    }
    unsaved_ = false;
    if (!syncDir(dir_, err)) {
        lastError_ = head + "flushing the dir failed (" + errnoText(err) + "); the value may not survive a power cut";
        return false;
    }
    lastError_.clear();
    return true;
}

}  // namespace plat
