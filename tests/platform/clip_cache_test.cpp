// Rendered clips kept between launches: read back sample for sample, remade when the file is
// not what its name says, and never read across builds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/clip_cache.h"
#include "platform/services/synth.h"
#include "shell/content/clips.h"
#include "support/temp_dir.h"

namespace {

std::vector<int16_t> samplesOf(const plat::ClipSamples& s) { return {s.data(), s.data() + s.size()}; }

TEST(ClipCache, KeepsWhatItRendersAndReadsItBackAsRendered) {
    game::registerGameSounds();
    const testing_support::TempDir dir("clip-cache");
    const std::vector<int16_t> made = plat::synth::render("task", 22050, 2);

    plat::ClipCache first(dir.path() + "/clips", "build1");
    const plat::ClipSamples rendered = first.get("task", 22050, 2);
    EXPECT_FALSE(rendered.mapped());
    EXPECT_EQ(samplesOf(rendered), made);
    ASSERT_TRUE(std::filesystem::exists(first.fileOf("task", 22050, 2)));

    plat::ClipCache next(dir.path() + "/clips", "build1");  // the next launch
    const plat::ClipSamples kept = next.get("task", 22050, 2);
    EXPECT_TRUE(kept.mapped());
    EXPECT_EQ(samplesOf(kept), made);

    // Another build makes its own, and the old one's file goes.
    plat::ClipCache other(dir.path() + "/clips", "build2");
    EXPECT_FALSE(other.get("task", 22050, 2).mapped());
    EXPECT_TRUE(std::filesystem::exists(other.fileOf("task", 22050, 2)));
    EXPECT_FALSE(std::filesystem::exists(first.fileOf("task", 22050, 2)));
    EXPECT_TRUE(other.get("task", 22050, 2).mapped());
}

TEST(ClipCache, AFileThatIsNotWhatItsNameSaysIsRenderedAnewAndReplaced) {
    game::registerGameSounds();
    const testing_support::TempDir dir("clip-cache-bad");
    const std::vector<int16_t> made = plat::synth::render("click", 22050, 1);
    plat::ClipCache cache(dir.path(), "b");
    const std::string path = cache.fileOf("click", 22050, 1);
    cache.get("click", 22050, 1);
    std::string good;
    {
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 24u);
    std::string wrongRate = good;
    wrongRate[8] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 2)},
        {"too long", good + "xx"},
        {"another header", "NOTACLIP" + good.substr(8)},
        {"another rate", wrongRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const plat::ClipSamples s = cache.get("click", 22050, 1);
        EXPECT_FALSE(s.mapped());
        EXPECT_EQ(samplesOf(s), made);
        EXPECT_EQ(std::filesystem::file_size(path), good.size()) << "replaced by a good one";
    }

    // A FIFO or a link where the file should be, or where it is written first: rendered, never
    // waited on, and nothing written through the link.
    const testing_support::TempDir outside("clip-cache-outside");
    const std::string theirs = outside.path() + "/theirs.txt";
    std::ofstream(theirs) << "not the game's";
    const std::string part = path + ".part" + std::to_string(::getpid());
    const std::function<void()> odd[] = {
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink(theirs, path); },
        [&] { std::filesystem::create_symlink(theirs, part); },
    };
    for (const auto& make : odd) {
        std::filesystem::remove(path);
        std::filesystem::remove(part);
        make();
        EXPECT_EQ(samplesOf(cache.get("click", 22050, 1)), made);
        std::ifstream in(theirs);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the game's");
    }
    std::filesystem::remove(part);

    // A folder where the file should be, or no folder to keep anything in: rendered each time.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(samplesOf(cache.get("click", 22050, 1)), made);
    plat::ClipCache none("", "b");
    EXPECT_EQ(samplesOf(none.get("click", 22050, 1)), made);
    EXPECT_TRUE(none.fileOf("click", 22050, 1).empty());
    EXPECT_TRUE(none.get("no such clip", 22050, 1).empty());
}

TEST(ClipCache, TheProgramHasABuildToKeyItsClipsBy) {
    // Without one nothing could be kept safely; the game is built with build ids.
    EXPECT_GE(plat::ClipCache::programBuild().size(), 16u) << plat::ClipCache::programBuild();
}

}  // namespace
