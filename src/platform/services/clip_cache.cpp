/*
 * Finds a clip's samples in a mapped file or renders them and writes that file for the next
 * launch. get() works out the frame count and path, tries read(), and falls back to the
 * synthesiser and keep(). The program's build id is part of the path, taken from the ELF notes of
 * the running program. ClipSamples hides whether the samples sit in a vector or in a mapping, and
 * frees whichever it owns.
 */
#include "platform/services/clip_cache.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/data/json_file.h"
#include "platform/services/paths.h"
#include "platform/services/synth.h"

namespace plat {
namespace {

// The file: this header, then the samples as the device plays them (16-bit, this machine's
// byte order, interleaved).
struct Header {
    // The fields take 8 + 4 + 4 + 8 = 24 bytes with no padding, so the struct is written and read
    // as it stands, and the samples after it are aligned for int16_t.
    char magic[8];
    uint32_t rate;
    uint32_t channels;
    uint64_t frames;
};
constexpr char kMagic[8] = {'A', 'T', 'C', 'L', 'I', 'P', '1', '\n'};

// The GNU build id in the notes of one loaded object, in hex; empty when it has none.
std::string buildIdIn(const dl_phdr_info* info) {
    std::string id;
    for (int i = 0; i < info->dlpi_phnum && id.empty(); ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // p_vaddr is relative to where the object was loaded, so the load base is added to reach
        // the note in memory.
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const unsigned char* name = at + sizeof note;
            // Name and description are each padded to a multiple of 4: a name of 5 bytes takes 8,
            // while "GNU" with its ending zero takes just 4.
            const unsigned char* desc = name + ((note.n_namesz + 3) & ~3u);
            // A note that claims to run past its segment ends the walk before its description is
            // read.
            if (desc + note.n_descsz > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char* hex = "0123456789abcdef";
                for (size_t k = 0; k < note.n_descsz; ++k) {
                    id += hex[desc[k] >> 4];
                    id += hex[desc[k] & 15];
                }
                break;
            }
            at = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return id;
}

int buildIdOfMain(dl_phdr_info* info, size_t, void* out) {
    *static_cast<std::string*>(out) = buildIdIn(info);
    return 1;  // the first object is the program itself: no further
}

struct Holder {
    uintptr_t address;
    std::string id;
};

int buildIdOfHolder(dl_phdr_info* info, size_t, void* out) {
    auto& h = *static_cast<Holder*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
        // The end is exclusive: a segment from 0x1000 of 0x200 bytes holds 0x11ff but not 0x1200.
        if (ph.p_type == PT_LOAD && h.address >= from && h.address < from + ph.p_memsz) {
            h.id = buildIdIn(info);
            return 1;
        }
    }
    return 0;
}

}  // namespace

std::string hashName(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Digits are filled from the last one back, so a small value keeps its leading zeros: 0x2a
    // gives fourteen zeros and then "2a".
    for (int i = 15; i >= 0; --i, h >>= 4) out[size_t(i)] = digits[h & 15];
    return out;
}

std::string fileSafe(const std::string& name) {
    // A slash becomes '_' too, so the result is a single path component: "a/b c" gives "a_b_c".
    std::string out = name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return out;
}

bool keepWhole(const std::string& path, const std::vector<std::pair<const void*, size_t>>& pieces) {
    std::string why;
    if (!makePrivateDirs(std::filesystem::path(path).parent_path().string(), why)) return false;
    // The process id keeps two launches apart, and staying in the same folder lets rename()
    // replace the target in one step.
    const std::string part = path + ".part" + std::to_string(::getpid());
    const int fd = openRegularFileForWriting(part, O_WRONLY | O_CREAT | O_TRUNC, why);
    if (fd < 0) return false;
    auto put = [fd](const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        // write() may take fewer bytes than asked, so the rest is offered again; an error or no
        // progress gives up.
        while (n > 0) {
            const ssize_t w = ::write(fd, c, n);
            if (w <= 0) return false;
            c += w;
            n -= size_t(w);
        }
        return true;
    };
    bool ok = true;
    for (const auto& [p, n] : pieces) ok = ok && put(p, n);
    // close() comes first so that the descriptor is released even after a failed write, and
    // because it can report a write error late. The rename happens only when everything before it
    // succeeded.
    if (::close(fd) != 0 || !ok || ::rename(part.c_str(), path.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

void* mapRegularFile(const std::string& path, size_t& bytes, size_t most) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A size of 0 from the caller means "whatever it is, up to most"; otherwise bytes is left as
    // the exact size demanded.
    if (regular && bytes == 0 && size_t(st.st_size) <= most) bytes = size_t(st.st_size);
    // An empty file is refused, as mmap cannot map zero bytes.
    const bool fits = regular && size_t(st.st_size) == bytes && bytes > 0;
    // The mapping outlives the descriptor, which can be closed straight after.
    void* map = fits ? ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    return map == MAP_FAILED ? nullptr : map;
}

ClipSamples::ClipSamples(std::vector<int16_t> pcm) : owned_(std::move(pcm)) {
    data_ = owned_.data();
    size_ = owned_.size();
}

ClipSamples::~ClipSamples() { release(); }

// The default member values are already in place here, so the assignment's release() finds nothing
// to free.
ClipSamples::ClipSamples(ClipSamples&& o) noexcept { *this = std::move(o); }

ClipSamples& ClipSamples::operator=(ClipSamples&& o) noexcept {
    if (this == &o) return *this;
    release();
    owned_ = std::move(o.owned_);
    map_ = std::exchange(o.map_, nullptr);
    mapBytes_ = std::exchange(o.mapBytes_, 0);
    size_ = std::exchange(o.size_, 0);
    // A mapped pointer is carried over because it lies past the header, not at map_; for owned
    // samples it is taken again from the moved vector. The source ends with no mapping, so the
    // region is unmapped only once.
    data_ = map_ ? std::exchange(o.data_, nullptr) : owned_.data();
    o.data_ = nullptr;
    return *this;
}

void ClipSamples::release() {
    if (map_) ::munmap(map_, mapBytes_);
    map_ = nullptr;
    mapBytes_ = 0;
    owned_.clear();
    data_ = nullptr;
    size_ = 0;
}

ClipSamples ClipSamples::fromMapping(void* map, size_t bytes, size_t offset, size_t count) {
    // From here the result owns the whole mapping, so the caller must not unmap it; data_ points
    // inside it, past offset.
    ClipSamples s;
    s.map_ = map;
    s.mapBytes_ = bytes;
    s.data_ = reinterpret_cast<const int16_t*>(static_cast<const char*>(map) + offset);
    s.size_ = count;
    return s;
}

std::string ClipCache::programBuild() {
    // Worked out once per process and then reused; the local static makes the first call safe from
    // several threads.
    static const std::string id = [] {
        std::string found;
        dl_iterate_phdr(&buildIdOfMain, &found);
        return found;
    }();
    return id;
}

std::string buildIdOf(const void* address) {
    Holder h{reinterpret_cast<uintptr_t>(address), {}};
    dl_iterate_phdr(&buildIdOfHolder, &h);
    return h.id;
}

ClipCache::ClipCache(std::string dir, std::string build) : dir_(std::move(dir)), build_(std::move(build)) {
    if (build_.empty()) dir_.clear();  // no build to tell one recipe from another: keep nothing
}

std::string ClipCache::fileOf(const std::string& name, int rate, int channels) const {
    if (dir_.empty()) return {};
    return dir_ + "/" + fileSafe(name) + "-" + std::to_string(rate) + "-" + std::to_string(channels) + "-" + build_ + ".pcm";
}

ClipSamples ClipCache::get(const std::string& name, int rate, int channels) {
    const synth::ClipInfo* info = synth::find(name);
    if (!info) return {};
    // 1.5 s at 44100 gives 66150 frames. read() demands exactly this count, so a rendering of
    // another length would be written but not accepted on the next launch.
    const size_t frames = size_t(std::lround(info->seconds * rate));
    const std::string path = fileOf(name, rate, channels);
    if (!path.empty())
        if (ClipSamples kept = read(path, frames, rate, channels); !kept.empty()) return kept;
    std::vector<int16_t> pcm = synth::render(name, rate, channels);
    // keep() has to run before the samples are moved into the result.
    if (!path.empty() && !pcm.empty()) keep(name, rate, channels, pcm);
    return ClipSamples(std::move(pcm));
}

ClipSamples ClipCache::read(const std::string& path, size_t frames, int rate, int channels) const {
    const size_t samples = frames * size_t(channels);
    // 66150 stereo frames are 132300 samples, so the file must be 24 + 264600 = 264624 bytes. A
    // file of any other size is not mapped, which also means the header can be copied without a
    // further length check.
    size_t bytes = sizeof(Header) + samples * sizeof(int16_t);
    void* map = mapRegularFile(path, bytes);
    if (!map) return {};
    Header h{};
    std::memcpy(&h, map, sizeof h);
    // Size alone does not settle it: 100 stereo frames take as many bytes as 200 mono ones.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.rate != uint32_t(rate) || h.channels != uint32_t(channels) ||
        h.frames != frames) {
        ::munmap(map, bytes);
        return {};
    }
    ::madvise(map, bytes, MADV_WILLNEED);  // read ahead now, not in the middle of the music
    return ClipSamples::fromMapping(map, bytes, sizeof(Header), samples);
}

void ClipCache::keep(const std::string& name, int rate, int channels, const std::vector<int16_t>& pcm) const {
    const std::string path = fileOf(name, rate, channels);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.rate = uint32_t(rate);
    h.channels = uint32_t(channels);
    h.frames = pcm.size() / size_t(channels);
    if (!keepWhole(path, {{&h, sizeof h}, {pcm.data(), pcm.size() * sizeof(int16_t)}})) return;  // rendered again next time
    // The same clip of other builds is of no more use.
    const std::string stem = fileSafe(name) + "-" + std::to_string(rate) + "-" + std::to_string(channels) + "-";
    const std::string mine = std::filesystem::path(path).filename().string();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string f = e.path().filename().string();
        // The equal length and the ending narrow the match to names that differ only in the build
        // part, and leave out the ".part" file another launch may be writing.
        if (f != mine && f.rfind(stem, 0) == 0 && f.size() == mine.size() && f.ends_with(".pcm")) std::filesystem::remove(e.path(), ec);
    }
}

}  // namespace plat
