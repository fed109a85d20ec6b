#pragma once
// Preferences: integers under string keys, default 0, kept across launches.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class Prefs {
public:
    virtual ~Prefs() = default;
    // Read every frame by some: a key written out ("oneSwitch") is looked up as it is.
    virtual int getInt(std::string_view key, int def = 0) const = 0;
    // Durable at once; a failed write is reported and leaves the stored file as it was.
    virtual bool setInt(const std::string& key, int value) = 0;
    // Several values at once: a store kept in a file saves them in one write, so a crash
    // leaves all of them or none.
    virtual bool setInts(const std::vector<std::pair<std::string, int>>& values) {
        bool ok = true;
        for (const auto& [k, v] : values) ok = setInt(k, v) && ok;
        return ok;
    }
    virtual bool hasKey(const std::string& key) const = 0;
    virtual std::map<std::string, int> all() const = 0;
};

// Kept in memory only (tests, and the fallback when no data dir can be used).
class MemoryPrefs final : public Prefs {
public:
    int getInt(std::string_view key, int def = 0) const override {
        auto it = values_.find(key);
        return it == values_.end() ? def : it->second;
    }
    bool setInt(const std::string& key, int value) override {
        values_[key] = value;
        return true;
    }
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    std::map<std::string, int> all() const override { return {values_.begin(), values_.end()}; }

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace plat
