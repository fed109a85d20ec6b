#pragma once
// Preferences kept in a JSON file in the data dir: one object of string keys to integers,
// e.g. {"L2": 1, "removeads": 0}.
//
// Every setInt is written through at once: a temporary file in the same dir is written and
// flushed, renamed over the old file, and the dir is flushed, so a crash at any moment leaves
// either the old file or the new one, never a torn one.
//
// A damaged file (bad JSON, not an object, a value that is not an int) is never wiped: it is
// renamed to "<file>.damaged-<unix time>" (a free name is picked, nothing is overwritten),
// loadError() tells what was wrong and where, and the store starts empty.
//
// Main thread only; one process per data dir (see DataDirLock).
#include <functional>
#include <map>
#include <string>

#include "platform/services/prefs.h"

namespace plat {

class FilePrefs final : public Prefs {
public:
    // Creates dir (and its parents) if missing and loads dir/fileName.
    explicit FilePrefs(std::string dir, std::string fileName = "prefs.json");

    int getInt(const std::string& key, int def = 0) const override;
    // False when the value could not be written: memory keeps the new value all the same
    // (a level the child opened stays open for the rest of the run), lastError() tells why
    // (the file system's reason), and every later write tries to save it again.
    // onWriteFailed hears of the first failure of each spell of failures. Keys that are not
    // valid UTF-8 cannot be stored in JSON: they are refused and not kept. Storing the value
    // a key already holds writes nothing and succeeds, unless something is still unsaved.
    bool setInt(const std::string& key, int value) override;
    std::function<void(const std::string&)> onWriteFailed;
    // Values in memory that the file does not have yet.
    bool unsaved() const { return unsaved_; }
    bool hasKey(const std::string& key) const override;
    std::map<std::string, int> all() const override;

    // Empty when the file loaded cleanly or did not exist; otherwise a sentence naming the
    // file, what was wrong (line and column of a syntax error, the key of a wrong value) and
    // where the damaged file was put.
    const std::string& loadError() const { return loadError_; }
    // Why the last failed setInt failed; cleared by a successful write.
    const std::string& lastError() const { return lastError_; }
    // The file the values live in, and where a damaged one was put aside (empty if none).
    const std::string& path() const { return path_; }
    const std::string& damagedPath() const { return damagedPath_; }

private:
    void load();
    bool keepDamagedAside();
    bool writeFile(const std::map<std::string, int>& values);

    std::string dir_;
    std::string path_;
    std::string damagedPath_;
    std::string loadError_;
    std::string lastError_;
    // A damaged file still sits at path_ (it could not be moved): no write may replace it.
    bool damagedInPlace_ = false;
    bool unsaved_ = false;  // memory is ahead of the file (a write failed)
    bool writeFailing(const std::string& why);
    std::map<std::string, int> values_;
};

}  // namespace plat
