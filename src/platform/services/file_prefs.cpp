#include "platform/services/file_prefs.h"

#include "platform/data/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <deque>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace plat {
namespace {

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

// A damaged file is read as far as it goes, for the values it still holds: each key of the
// top-level object whose value is an int, up to the first fault of the text. A key twice keeps
// its first value.
struct Salvage {
    std::map<std::string, int>& out;
    int depth = 0;
    bool rootIsObject = false;
    std::string lastKey;

    bool take(long double n) {
        if (depth == 1 && rootIsObject && n >= INT_MIN && n <= INT_MAX) out.emplace(lastKey, static_cast<int>(n));
        return true;
    }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t n) { return take(static_cast<long double>(n)); }
    bool number_unsigned(nlohmann::json::number_unsigned_t n) { return take(static_cast<long double>(n)); }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(size_t) {
        if (depth++ == 0) rootIsObject = true;
        return true;
    }
    bool start_array(size_t) {
        ++depth;
        return true;
    }
    bool end_object() {
        --depth;
        return true;
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool key(std::string& k) {
        if (depth == 1) lastKey = k;
        return true;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// The values of the file's text into out; what is wrong with it, or empty when it is a
// valid store.
std::string readStore(const std::string& text, std::map<std::string, int>& out) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "the file is empty";
    nlohmann::json doc;
    JsonFault fault;
    if (!parseJson(text, doc, fault)) {
        Salvage salvage{out};
        try {
            nlohmann::json::sax_parse(text, &salvage);
        } catch (const nlohmann::json::exception&) {  // the parser reports through the handler; a guard all the same
        }
        return fault.place() + ": " + fault.what;
    }
    if (!doc.is_object()) return std::string("the top level is ") + doc.type_name() + ", not an object";
    std::vector<std::string> bad;
    for (const auto& [key, value] : doc.items()) {
        bool fits = false;
        if (value.is_number_unsigned()) {
            fits = value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
        } else if (value.is_number_integer()) {
            auto v = value.get<int64_t>();
            fits = v >= INT_MIN && v <= INT_MAX;
        }
        if (fits) {
            out[key] = value.get<int>();
            continue;
        }
        const std::string type = value.type_name();
        bad.push_back(value.is_number_integer() ? "an integer out of range"
                                                : (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type);
        bad.back() = quoted(key) + "\n" + bad.back();
    }
    if (bad.empty()) return {};
    auto split = [](const std::string& entry) {
        const size_t nl = entry.find('\n');
        return std::pair{entry.substr(0, nl), entry.substr(nl + 1)};
    };
    if (bad.size() == 1) {
        auto [key, what] = split(bad[0]);
        return "the value of key " + key + " is " + what + ", not an int, so that key is skipped";
    }
    constexpr size_t kNamed = 5;
    std::string list;
    for (size_t i = 0; i < bad.size() && i < kNamed; ++i) {
        auto [key, what] = split(bad[i]);
        list += (i == 0 ? "" : ", ") + key + " (" + what + ")";
    }
    if (bad.size() > kNamed) list += " and " + std::to_string(bad.size() - kNamed) + " more";
    return "the values of keys " + list + " are not ints, so those keys are skipped";
}

// Flushes a new file that is written and open, puts it in place of the old one and flushes the
// dir; false with the step and the reason. The new file is gone either way.
bool putInPlace(int fd, const std::string& tmp, const std::string& path, const std::string& dir, std::string& why,
                std::string& dirWhy) {
    int err = 0;
    const char* step = nullptr;
    if (::fsync(fd) != 0) {
        err = errno;
        step = "flushing";
    }
    if (::close(fd) != 0 && step == nullptr) {
        err = errno;
        step = "closing";
    }
    if (step == nullptr && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        step = "renaming";
    }
    if (step != nullptr) {
        ::unlink(tmp.c_str());
        why = std::string(step) + " the temporary file failed (" + errnoText(err) + ")";
        return false;
    }
    if (!syncDir(dir, err)) dirWhy = "flushing the dir failed (" + errnoText(err) + "); the value may not survive a power cut";
    return true;
}

}  // namespace

// The thread that takes the new files to the disk, in the order they were made. A file made
// while an older one still waits holds all of the older one's values: the older one is dropped.
struct FilePrefs::Writer {
    struct Made {
        int fd;
        std::string tmp;
    };
    const std::string path, dir;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Made> waiting;
    bool busy = false, stopping = false;
    int stored = 0;
    std::string failure, dirFailure;  // of the latest write done, until the main thread takes them
    std::atomic<bool> news{false};
    std::thread thread;

    Writer(std::string p, std::string d) : path(std::move(p)), dir(std::move(d)) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }
    // False when there is no thread to be had: the write is the caller's to finish.
    bool hand(Made m) {
        // Started at the first write: a launch that stores nothing starts no thread.
        if (!thread.joinable()) {
            try {
                thread = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        {
            std::lock_guard lock(mutex);
            waiting.push_back(std::move(m));
        }
        changed.notify_all();
        return true;
    }
    void waitIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting.empty() && !busy; });
    }
    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (waiting.empty()) return;  // stopping, with everything written
            while (waiting.size() > 1) {
                ::close(waiting.front().fd);
                ::unlink(waiting.front().tmp.c_str());
                waiting.pop_front();
            }
            Made m = std::move(waiting.front());
            waiting.pop_front();
            busy = true;
            lock.unlock();
            std::string why, dirWhy;
            const bool ok = putInPlace(m.fd, m.tmp, path, dir, why, dirWhy);
            lock.lock();
            busy = false;
            if (ok) ++stored;
            failure = ok ? std::string() : "cannot save preferences to " + path + ": " + why;
            dirFailure = ok ? dirWhy : std::string();
            news = !failure.empty() || !dirFailure.empty();
            changed.notify_all();
        }
    }
};

FilePrefs::~FilePrefs() {
    if (writer_) flush();
}

void FilePrefs::writeBehind() {
    if (!writer_) writer_ = std::make_unique<Writer>(path_, dir_);
}

void FilePrefs::poll() {
    if (!writer_ || !writer_->news.load(std::memory_order_acquire)) return;
    std::string failure, dirFailure;
    {
        std::lock_guard lock(writer_->mutex);
        failure.swap(writer_->failure);
        dirFailure.swap(writer_->dirFailure);
        writer_->news = false;
    }
    if (!failure.empty()) writeFailing(failure);
    else if (!dirFailure.empty()) lastError_ = "cannot save preferences to " + path_ + ": " + dirFailure;
}

void FilePrefs::flush() {
    if (!writer_) return;
    writer_->waitIdle();
    poll();
}

int FilePrefs::stored() const {
    if (!writer_) return writes_;
    std::lock_guard lock(writer_->mutex);
    return writer_->stored;
}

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

    const Read r = readFile(loadError_);
    if (r == Read::Unreadable) {
        loadError_ += "; it is left as it is and not written over: the game plays on from memory and reads it again "
                      "before it saves";
    } else if (r == Read::Salvaged) {
        // The file is rewritten with what could be read, so the next start is clean; the
        // original stays beside it.
        std::string why;
        const std::string text = render();
        if (text.size() > kMaxFileBytes || !writeFile(text, why)) {
            loadError_ += "; rewriting it failed (" + (why.empty() ? "it would be too large" : why) +
                          "), the next save tries again";
            unsaved_ = true;
        }
    }
}

FilePrefs::Read FilePrefs::readFile(std::string& problem) {
    problem.clear();
    // Only a regular file of ours is read: a link could point anywhere, and a FIFO or a
    // device would never end. A file somewhat past the cap (an older, roomier writer) is
    // still read for its values.
    std::string text, why;
    int sysErr = 0;
    const FileRead r = readRegularFile(path_, 16 * kMaxFileBytes, text, why, Links::Refuse, &sysErr);
    unreadable_ = r == FileRead::Failed && sysErr != 0;
    damagedInPlace_ = false;
    if (r == FileRead::Missing) return Read::Clean;
    const std::string head = "preferences file " + path_;
    if (unreadable_) {
        problem = head + " cannot be read (" + errnoText(sysErr) + ")";
        return Read::Unreadable;
    }
    std::string aside;
    if (r == FileRead::Failed) {
        problem = head + " is damaged: it " + why.substr(std::min(why.size(), path_.size() + 2));  // the path leads already
        if (keepAside(false, {}, aside)) {
            problem += "; it was kept as " + damagedPath_ + " and the preferences start empty";
            return Read::MovedAside;
        }
        problem += "; it could not be moved aside (" + aside + "), so it stays in place and no preference will be saved";
        damagedInPlace_ = true;
        return Read::Stuck;
    }
    std::map<std::string, int> found;
    std::string fault = text.size() > kMaxFileBytes ? "it is larger than " + std::to_string(kMaxFileBytes) + " bytes"
                                                    : std::string();
    const std::string contentFault = readStore(text, found);
    if (!contentFault.empty()) fault += (fault.empty() ? "" : "; ") + contentFault;
    for (const auto& [k, v] : found) values_.emplace(k, v);  // what was set since stays
    if (fault.empty()) return Read::Clean;
    problem = head + " is damaged: " + fault;
    if (!keepAside(true, text, aside)) {
        problem += "; it could not be kept aside (" + aside + "), so it stays as it is and no preference will be saved";
        damagedInPlace_ = true;
        return Read::Stuck;
    }
    problem += "; the " + std::to_string(found.size()) + (found.size() == 1 ? " value" : " values") +
               " it could read are kept, and the original is kept as " + damagedPath_;
    return Read::Salvaged;
}

// Keeps what is at path_ under a free name beside it: a second name for the same file
// (byLink; a copy where the file system has no links), or the thing itself moved.
bool FilePrefs::keepAside(bool byLink, const std::string& text, std::string& why) {
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        if (byLink) {
            if (::link(path_.c_str(), name.c_str()) != 0) {
                if (errno == EEXIST) continue;
                if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK) {
                    why = errnoText(errno);
                    return false;
                }
                int err = 0;
                std::string refused;
                const int fd = openRegularFileForWriting(name, O_WRONLY | O_CREAT | O_EXCL, refused);
                if (fd < 0) {
                    if (errno == EEXIST) continue;
                    why = errnoText(errno);
                    return false;
                }
                const bool ok = writeAll(fd, text, err) && ::fsync(fd) == 0;
                if (!ok && err == 0) err = errno;
                ::close(fd);
                if (!ok) {
                    ::unlink(name.c_str());
                    why = errnoText(err);
                    return false;
                }
            }
        } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) {
                why = errnoText(errno);
                return false;
            }
            // No atomic no-replace rename on this file system: look first, then rename.
            struct stat st;
            if (::lstat(name.c_str(), &st) == 0) continue;
            if (::rename(path_.c_str(), name.c_str()) != 0) {
                why = errnoText(errno);
                return false;
            }
        }
        int err = 0;
        syncDir(dir_, err);
        damagedPath_ = name;
        return true;
    }
    why = "no free name beside it";
    return false;
}

int FilePrefs::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool FilePrefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

std::map<std::string, int> FilePrefs::all() const { return {values_.begin(), values_.end()}; }

bool FilePrefs::writeFailing(const std::string& why, bool tell) {
    lastError_ = why;
    if (!unsaved_ && tell && onWriteFailed) onWriteFailed(why);
    unsaved_ = true;
    return false;
}

std::string FilePrefs::render() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values_) doc[k] = v;
    return doc.dump() + "\n";
}

bool FilePrefs::setInt(const std::string& key, int value) { return setInts({{key, value}}); }

bool FilePrefs::setInts(const std::vector<std::pair<std::string, int>>& values) {
    poll();
    bool same = !unsaved_;
    for (const auto& [key, value] : values) {
        auto it = values_.find(key);
        same = same && it != values_.end() && it->second == value;
    }
    if (same) {
        lastError_.clear();
        return true;
    }
    const std::string head =
        "cannot save preference" + std::string(values.size() == 1 ? " " : "s ") + [&values] {
            std::string names;
            for (const auto& [k, v] : values) names += (names.empty() ? "" : ", ") + quoted(k);
            return names;
        }() + " to " + path_ + ": ";
    for (const auto& [key, value] : values) {
        try {
            (void)nlohmann::json(key).dump();
        } catch (const nlohmann::json::type_error&) {
            lastError_ = head + "the key is not valid UTF-8";
            return false;
        }
    }
    // From here on memory has the values, saved or not; what they replace is remembered in
    // case the file could not take them.
    std::vector<std::pair<std::string, std::optional<int>>> before;
    for (const auto& [key, value] : values) {
        auto it = values_.find(key);
        before.emplace_back(key, it == values_.end() ? std::nullopt : std::optional<int>(it->second));
        values_[key] = value;
    }
    if (unreadable_ || damagedInPlace_) {
        // A file that could not be read, or a damaged one with no copy beside it, is never
        // written over: each save first tries again.
        std::string problem;
        const Read r = readFile(problem);
        if (r == Read::Unreadable)  // said when the store opened
            return writeFailing(head + problem.substr(std::string("preferences ").size()) + ", so it is not written over",
                                false);
        if (r == Read::Stuck) return writeFailing(head + problem.substr(std::string("preferences ").size()));
    }
    const std::string text = render();
    if (text.size() > kMaxFileBytes) {
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->second) values_[it->first] = *it->second;
            else values_.erase(it->first);
        }
        lastError_ = head + "the preferences would take " + std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(kMaxFileBytes) + " that are read back; they are not kept and the file stays as it was";
        return false;
    }
    std::string why;
    if (!writeFile(text, why)) return writeFailing(head + why);
    if (!lastError_.empty()) {  // written, but the dir could not be flushed
        lastError_ = head + lastError_;
        return false;
    }
    return true;
}

bool FilePrefs::writeFile(const std::string& text, std::string& why) {
    lastError_.clear();
    std::string tmp = path_ + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // made 0600, never a link
    if (fd < 0) {
        why = "creating a temporary file failed (" + errnoText(errno) + ")";
        return false;
    }
    int err = 0;
    if (!writeAll(fd, text, err)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        why = "writing the temporary file failed (" + errnoText(err) + ")";
        return false;
    }
    ++writes_;
    if (writer_ && writer_->hand({fd, tmp})) {
        // The disk's part on the writer's thread; this one goes on.
        unsaved_ = false;
        return true;
    }
    std::string dirWhy;
    if (!putInPlace(fd, tmp, path_, dir_, why, dirWhy)) {
        --writes_;
        return false;
    }
    unsaved_ = false;
    lastError_ = dirWhy;
    return true;
}

}  // namespace plat
