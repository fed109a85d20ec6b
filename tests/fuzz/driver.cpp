// A small stand-in for libFuzzer where clang is not installed: runs the seeds, then random
// mutations of them (bit flips, bytes changed, inserted, deleted or repeated, tokens of the
// dictionary, pieces of two inputs spliced) until the time is up. Blind, without coverage
// feedback, but under the same sanitizers. Accepts the libFuzzer options the scripts use:
//   target [-max_total_time=S] [-seed=N] [-dict=FILE] [-artifact_prefix=P] [other -opts] DIR...
// An input that makes the target crash is written to <artifact_prefix>crash-input first.
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::string;

Bytes current;
std::string crashFile = "crash-input";

void saveCurrent() {
    if (FILE* f = std::fopen(crashFile.c_str(), "wb")) {
        std::fwrite(current.data(), 1, current.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fallback fuzzer: the input that failed is in %s\n", crashFile.c_str());
    }
}

void run(const Bytes& b) {
    current = b;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(current.data()), current.size());
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of a libFuzzer dictionary: name="token" with \\, \" and \xNN escapes.
std::vector<Bytes> readDict(const std::string& path) {
    std::vector<Bytes> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t a = line.find('"'), b = line.rfind('"');
        if (line.empty() || line[0] == '#' || a == std::string::npos || b <= a) continue;
        Bytes t;
        for (size_t i = a + 1; i < b; ++i) {
            if (line[i] == '\\' && i + 1 < b) {
                char c = line[++i];
                if (c == 'x' && i + 2 < b) {
                    t += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    t += c;
                }
            } else {
                t += line[i];
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 20;
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<Bytes> corpus, dict;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0) seconds = std::stod(a.substr(16));
        else if (a.rfind("-seed=", 0) == 0) seed = std::stoull(a.substr(6));
        else if (a.rfind("-dict=", 0) == 0) dict = readDict(a.substr(6));
        else if (a.rfind("-artifact_prefix=", 0) == 0) crashFile = a.substr(17) + "crash-input";
        else if (a[0] == '-') continue;  // libFuzzer options this loop has no use for
        else if (std::filesystem::is_directory(a)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(a))
                if (e.is_regular_file()) corpus.push_back(readAll(e.path()));
        } else {
            corpus.push_back(readAll(a));
        }
    }
    if (corpus.empty()) corpus.push_back({});
    __sanitizer_set_death_callback(saveCurrent);
    std::mt19937_64 rng(seed);
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    static const char interesting[] = {0, 1, 0x7f, '\x80', '\xff', '"', '\\', '{', '}', '[', ']', ',', ':', '\n', '#', ' ', '-', '.', 'e', '9'};

    for (auto& c : corpus) run(c);
    const auto start = std::chrono::steady_clock::now();
    uint64_t runs = corpus.size();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        Bytes b = corpus[pick(corpus.size())];
        for (int m = 1 + static_cast<int>(pick(4)); m > 0; --m) {
            size_t at = pick(b.size() + 1);
            switch (pick(8)) {
                case 0: if (!b.empty()) b[pick(b.size())] ^= static_cast<char>(1u << pick(8)); break;
                case 1: if (!b.empty()) b[pick(b.size())] = interesting[pick(sizeof interesting)]; break;
                case 2: b.insert(at, 1, static_cast<char>(rng())); break;
                case 3: if (!b.empty()) b.erase(pick(b.size()), 1 + pick(16)); break;
                case 4: if (!b.empty()) { size_t from = pick(b.size()); b.insert(at, b.substr(from, 1 + pick(64))); } break;
                case 5: if (!dict.empty()) b.insert(at, dict[pick(dict.size())]); break;
                case 6: { const Bytes& o = corpus[pick(corpus.size())]; b = b.substr(0, at) + o.substr(pick(o.size() + 1)); } break;
                case 7: if (!b.empty()) b.insert(at, std::string(1 + pick(200), b[pick(b.size())])); break;
            }
        }
        if (b.size() > 65536) b.resize(65536);
        run(b);
        ++runs;
    }
    std::fprintf(stderr, "fallback fuzzer: %llu runs in %.0f s, %zu seeds, no findings\n",
                 static_cast<unsigned long long>(runs), seconds, corpus.size());
    return 0;
}
