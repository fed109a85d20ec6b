#pragma once
// Preferences kept in a JSON file in the data dir: one object of string keys to integers,
// e.g. {"L2":1,"removeads":0}, written compactly.
//
// Every write goes through at once: a temporary file in the same dir is written and flushed,
// renamed over the old file, and the dir is flushed, so a crash at any moment leaves either
// the old file or the new one, never a torn one. setInts writes several values in that one
// step. A store that would be larger than the reader's cap (1 MiB) is refused, not written.
//
// What the file holds is kept as far as it can be read:
// - a file that cannot be read (permission denied, an I/O error) is left exactly as it is and
//   never written over; the store plays from memory, and every write first tries to read it
//   again, keeping the file's values under the ones set since;
// - a damaged file (bad JSON, not an object, values that are not ints) keeps every key that
//   holds an int; the original is kept beside it as "<file>.damaged-<unix time>" (a free name
//   is picked, nothing is overwritten) and the file is rewritten with what could be read;
// - something that is not a regular file (a link, a FIFO, a directory) or is past the cap is
//   not ours to read: it is moved aside under the same kind of name and the store starts empty.
// loadError() tells what was wrong and where.
//
// Main thread only; one process per data dir (see DataDirLock).
//
// Written behind (writeBehind()), the frame does not wait on the disk: the new file is made
// and written at once, and a thread of the store's own flushes it, puts it in place and flushes
// the dir. A value is stored, safe from a crash, once stored() has counted its write; until
// then a crash keeps the file as it was before it. What fails at once is told at once as
// always; what fails on the way to the disk is told by poll() (once a frame) or flush().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/services/prefs.h"

namespace plat {

class FilePrefs final : public Prefs {
public:
    // Only so much is read back; the writer keeps to it as well.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    // Creates dir (and its parents) if missing and loads dir/fileName.
    explicit FilePrefs(std::string dir, std::string fileName = "prefs.json");
    ~FilePrefs() override;  // waits for the writes handed on
    FilePrefs(const FilePrefs&) = delete;
    FilePrefs& operator=(const FilePrefs&) = delete;

    // From now on the disk's part of each write is done on the store's own thread.
    void writeBehind();
    // Tells of a write that failed on the way to the disk (onWriteFailed, lastError(),
    // unsaved()); does nothing when nothing did.
    void poll();
    // Waits until every write handed on has reached the disk or failed, then polls.
    void flush();
    // How many writes have reached the disk: the file holds the values set before each.
    int stored() const;

    int getInt(std::string_view key, int def = 0) const override;
    // False when the value could not be written: memory keeps the new value all the same
    // (a level the child opened stays open for the rest of the run), lastError() tells why
    // (the file system's reason), and every later write tries to save it again.
    // onWriteFailed hears of the first failure of each spell of failures. Refused and not
    // kept: keys that are not valid UTF-8 (JSON cannot hold them), and values that would make
    // the file larger than kMaxFileBytes. Storing the value a key already holds writes
    // nothing and succeeds, unless something is still unsaved.
    bool setInt(const std::string& key, int value) override;
    bool setInts(const std::vector<std::pair<std::string, int>>& values) override;
    std::function<void(const std::string&)> onWriteFailed;
    // Values in memory that the file does not have yet.
    bool unsaved() const { return unsaved_; }
    bool hasKey(const std::string& key) const override;
    std::map<std::string, int> all() const override;

    // Empty when the file loaded cleanly or did not exist; otherwise a sentence naming the
    // file, what was wrong (the system's reason, line and column of a syntax error, the keys
    // whose values could not be read) and what became of it.
    const std::string& loadError() const { return loadError_; }
    // Why the last failed write failed; cleared by a successful write.
    const std::string& lastError() const { return lastError_; }
    // The file the values live in, and where the original of a damaged one is (empty if none).
    const std::string& path() const { return path_; }
    const std::string& damagedPath() const { return damagedPath_; }
    // The file is there but could not be read: it is not written until it can be.
    bool unreadable() const { return unreadable_; }
    // How many times the file was written (each write replaces it whole; written behind,
    // how many were handed on).
    int writes() const { return writes_; }

private:
    enum class Read {
        Clean,       // read whole, or there is no file
        Unreadable,  // there, but the system would not let it be read: not to be written over
        Salvaged,    // damaged: its readable values are in memory, the original beside it
        MovedAside,  // not a file of ours: moved aside whole
        Stuck,       // damaged, and it could not be kept aside: not to be written over
    };
    // Reads the file and keeps its values under the ones memory has already; problem says
    // what was wrong, if anything.
    Read readFile(std::string& problem);
    bool keepAside(bool byLink, const std::string& text, std::string& why);
    bool writeFile(const std::string& text, std::string& why);
    struct Writer;
    std::string render() const;
    bool writeFailing(const std::string& why, bool tell = true);

    std::string dir_;
    std::string path_;
    std::string damagedPath_;
    std::string loadError_;
    std::string lastError_;
    // A damaged file still sits at path_ with no copy beside it: no write may replace it.
    bool damagedInPlace_ = false;
    bool unreadable_ = false;
    bool unsaved_ = false;  // memory is ahead of the file (a write failed)
    int writes_ = 0;
    // Looked up by hash, as some are read every frame; the file is written in key order all the same.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> values_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace plat
