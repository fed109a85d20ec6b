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
#include <utility>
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

// Writes the pieces one after another under a name of its own beside `path`, then renames it
// into place: a reader never sees half a file. Makes the folder (private) when it is missing.
// False when it cannot, and then nothing is left behind.
bool keepWhole(const std::string& path, const std::vector<std::pair<const void*, size_t>>& pieces);

// Sixteen hex digits that stand for the bytes (a 64-bit FNV-1a hash): a file's name.
std::string hashName(const std::string& bytes);

// A name fit for a file: anything but letters, digits, '-' and '_' becomes '_'.
std::string fileSafe(const std::string& name);

// Maps a regular file (never through a link, never waiting on a FIFO) of exactly `bytes`
// bytes, or of any size up to `most` when `bytes` is 0 (its size then in `bytes`); nullptr
// when there is none such. Unmapped by the ClipSamples made from it, or by munmap.
void* mapRegularFile(const std::string& path, size_t& bytes, size_t most = 0);

// The GNU build id, in hex, of the loaded program or library that holds `address` (a function
// of its own); empty when it has none.
std::string buildIdOf(const void* address);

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
