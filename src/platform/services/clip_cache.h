#pragma once
// Rendered clips kept between launches in the user's cache folder, so that a launch plays its
// music from its first frames without making it again (and without the memory making takes).
//
// A clip's file is named by the clip, the rate, the channel count and the program's build (its
// GNU build id). A recipe is code and changes only with the program, so a file of another build
// is never read; it is removed when the clip is kept again. A file that is not what its name
// says (too short, too long, another header) is rendered anew and replaced. A file is written
// whole under a name of its own and then renamed into place, so a launch that stops half-way
// leaves no half file behind, and two launches never read each other's half-written file.
// Reading maps the file: only the pages that are played take memory.
//
// Without a folder (or without a build id) nothing is kept and every clip is rendered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A clip's interleaved samples: made in memory, or mapped from a file.
class ClipSamples {
public:
    ClipSamples() = default;
    explicit ClipSamples(std::vector<int16_t> pcm);
    ~ClipSamples();
    ClipSamples(ClipSamples&& o) noexcept;
    ClipSamples& operator=(ClipSamples&& o) noexcept;
    ClipSamples(const ClipSamples&) = delete;
    ClipSamples& operator=(const ClipSamples&) = delete;

    const int16_t* data() const { return data_; }
    size_t size() const { return size_; }  // samples, all channels together
    bool empty() const { return size_ == 0; }
    bool mapped() const { return map_ != nullptr; }

    // The samples `offset` bytes into the mapping of `bytes` bytes at `map`, which it unmaps.
    static ClipSamples fromMapping(void* map, size_t bytes, size_t offset, size_t count);

private:
    void release();

    std::vector<int16_t> owned_;
    void* map_ = nullptr;
    size_t mapBytes_ = 0;
    const int16_t* data_ = nullptr;
    size_t size_ = 0;
};

class ClipCache {
public:
    // `dir` "" keeps nothing. `build` names the program's build; by default its GNU build id.
    explicit ClipCache(std::string dir, std::string build = programBuild());

    // The clip at that rate and channel count: read from the folder, or rendered now and kept.
    ClipSamples get(const std::string& name, int rate, int channels);

    // Where the clip's file is (empty when nothing is kept).
    std::string fileOf(const std::string& name, int rate, int channels) const;

    // The running program's GNU build id in hex; empty when it has none.
    static std::string programBuild();

private:
    ClipSamples read(const std::string& path, size_t frames, int rate, int channels) const;
    void keep(const std::string& name, int rate, int channels, const std::vector<int16_t>& pcm) const;

    std::string dir_, build_;
};

}  // namespace plat
