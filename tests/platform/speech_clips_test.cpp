// Spoken words made once on a worker and kept: read back by the next launch, spoken again when
// their file is not what its name says, never waited for; and eSpeak NG itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/espeak_speech.h"
#include "platform/services/speech_clips.h"
#include "support/temp_dir.h"
#include "support/test_voice.h"

namespace {

using testing_support::TestVoice;
using testing_support::VoiceLog;

// Copies the samples out, so they can still be compared once the clip and its store are gone.
std::vector<int16_t> samplesOf(const plat::ClipSamples& s) { return {s.data(), s.data() + s.size()}; }

TEST(SpeechClips, SpokenOnceAndReadBackByTheNextLaunch) {
    const testing_support::TempDir dir("speech");
    auto log = std::make_shared<VoiceLog>();
    std::vector<int16_t> first;
    {
        // The block ends this store before the next one opens the same folder, as between two
        // launches. Both voices share one log, which therefore counts words across the two.
        plat::SpeechClips clips(std::make_unique<TestVoice>(log), dir.path() + "/speech", 44100, 2);
        // Four requests in the two calls name two different words. The repeat inside the list and
        // the one in the next call fall on clips already asked for, so the voice speaks twice.
        clips.prepare("fr", {"E", "nom", "E"});
        clips.prepare("fr", {"nom"});  // asked again: not spoken again
        clips.waitUntilDone();
        EXPECT_EQ(log->spoken, 2);
        EXPECT_EQ(clips.counts().spoken, 2);
        auto e = clips.find("fr", "E");
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->mapped());
        first = samplesOf(*e);
        EXPECT_EQ(clips.find("en", "E"), nullptr) << "another language is another clip";
        EXPECT_TRUE(std::filesystem::exists(clips.fileOf("fr", "E")));
    }
    plat::SpeechClips again(std::make_unique<TestVoice>(log), dir.path() + "/speech", 44100, 2);
    again.prepare("fr", {"E", "nom"});
    again.waitUntilDone();
    EXPECT_EQ(log->spoken, 2) << "the next launch speaks nothing";
    EXPECT_EQ(again.counts().read, 2);
    auto e = again.find("fr", "E");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->mapped());
    EXPECT_EQ(samplesOf(*e), first);
}

TEST(SpeechClips, AFileThatIsNotWhatItsNameSaysIsSpokenAgainAndReplaced) {
    const testing_support::TempDir dir("speech-bad");
    auto log = std::make_shared<VoiceLog>();
    std::string good, path;
    {
        plat::SpeechClips clips(std::make_unique<TestVoice>(log), dir.path(), 44100, 2);
        clips.prepare("en", {"A"});
        clips.waitUntilDone();
        path = clips.fileOf("en", "A");
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Keeps the edits at bytes 8, 16 and 32 inside the string.
    ASSERT_GT(good.size(), 48u);
    auto otherText = good;
    otherText[32] = 'B';  // the text it says it speaks
    auto otherRate = good;
    otherRate[8] = char(otherRate[8] + 1);
    auto moreFrames = good;
    moreFrames[16] = char(moreFrames[16] + 1);
    // The first two change the length by two bytes, one 16-bit sample, so a file may be neither
    // shorter nor longer than it should. The three edited copies keep the length and differ in one
    // byte, so only their contents can give them away.
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"cut short", good.substr(0, good.size() - 2)}, {"a longer tail", good + "xx"},  {"empty", ""},
        {"another text", otherText},                    {"another rate", otherRate},     {"frames it lacks", moreFrames},
        {"not a clip", std::string(good.size(), 'x')},
    };
    for (const auto& [what, bytes] : broken) {
        SCOPED_TRACE(what);
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the store looks.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const int before = log->spoken;
        // A new store for each case, since one that already held the clip in memory would not need
        // the file.
        plat::SpeechClips clips(std::make_unique<TestVoice>(log), dir.path(), 44100, 2);
        clips.prepare("en", {"A"});
        clips.waitUntilDone();
        EXPECT_EQ(log->spoken, before + 1);
        ASSERT_TRUE(clips.find("en", "A"));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good) << "replaced by a whole one";
    }
    // A link in its place is not followed, and goes for a file of its own.
    std::filesystem::remove(path);
    // The bytes behind the link are a good clip, so the link alone is the reason it is not read.
    std::ofstream(dir.path() + "/elsewhere", std::ios::binary) << good;
    std::filesystem::create_symlink(dir.path() + "/elsewhere", path);
    plat::SpeechClips clips(std::make_unique<TestVoice>(log), dir.path(), 44100, 2);
    clips.prepare("en", {"A"});
    clips.waitUntilDone();
    EXPECT_EQ(clips.counts().read, 0);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
}

TEST(SpeechClips, NothingWaitsForAWordBeingSpoken) {
    auto log = std::make_shared<VoiceLog>();
    log->held = true;
    plat::SpeechClips clips(std::make_unique<TestVoice>(log), "", 44100, 2);
    clips.prepare("en", {"A", "B"});  // returns with the voice held
    // Null while the word is still to come. Were find to wait for it, the test would hang here, as
    // letGo comes after.
    EXPECT_EQ(clips.find("en", "A"), nullptr);
    log->letGo();
    clips.waitUntilDone();
    EXPECT_TRUE(clips.find("en", "B"));
    EXPECT_EQ(log->texts, (std::vector<std::string>{"en:A", "en:B"})) << "first asked, first spoken";
}

TEST(SpeechClips, AVoiceThatCannotSpeakIsSaidOnceAndLeavesNoClips) {
    auto log = std::make_shared<VoiceLog>();
    std::vector<std::string> said;
    // The callback holds a reference to said, which is declared first and so outlives the store.
    plat::SpeechClips clips(std::make_unique<TestVoice>(log, true), "", 44100, 2,
                            [&said](const std::string& line) { said.push_back(line); });
    clips.prepare("en", {"A", "B", "C"});
    clips.waitUntilDone();
    EXPECT_EQ(clips.find("en", "A"), nullptr);
    EXPECT_EQ(clips.counts().failed, 3);
    EXPECT_EQ(said, (std::vector<std::string>{"The voice is silent: the test voice is mute"}));
}

TEST(SpeechClips, SpeechIsFittedToTheOutput) {
    std::vector<int16_t> mono(22050, 0);
    // A ramp from -15000 to 14400 that repeats every 50 samples: its peak is 15000 and it begins
    // far from zero. At 22050 Hz the whole buffer lasts one second.
    for (size_t i = 0; i < 11025; ++i) mono[i] = int16_t((i % 50) * 600 - 15000);  // half a second, then silence
    const std::vector<int16_t> out = plat::SpeechClips::fit(mono, 22050, 44100, 2);
    const size_t frames = out.size() / 2;
    EXPECT_NEAR(double(frames) / 44100, 0.55, 0.01) << "half a second and a little air";
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        peak = std::max(peak, std::abs(int(out[2 * i])));
    }
    // A peak of 15000 going in comes out near 16384, half of full scale, so fit sets the level
    // itself.
    EXPECT_NEAR(peak, 16384, 200);
    // The input starts at -15000, so a zero here means the sound is eased in and does not click.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[out.size() - 1], 0);
    EXPECT_TRUE(plat::SpeechClips::fit(std::vector<int16_t>(100, 3), 22050, 44100, 2).empty()) << "only silence";
}

TEST(EspeakSpeech, LanguageCodesFindTheirVoices) {
    // Encodings and modifiers fall away, underscore and hyphen count the same, and capitals do not
    // matter. pt-BR keeps its region, while pt_PT and de_AT fall back to the bare language. What
    // is no language code, a path among them, gives an empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en", "en"}, {"fr_FR.UTF-8", "fr"}, {"pt-BR", "pt-BR"}, {"pt_BR", "pt-BR"}, {"pt_PT", "pt"},
        {"de_AT@euro", "de"}, {"RU", "ru"}, {"", ""}, {"x", ""}, {"../../etc", ""}, {"C", ""},
    };
    for (const auto& [code, voice] : cases) EXPECT_EQ(plat::EspeakSpeech::voiceFor(code), voice) << code;
}

TEST(EspeakSpeech, SpeaksLettersAndWordsInEachLanguage) {
    plat::EspeakSpeech speech;
    std::vector<int16_t> pcm;
    int rate = 0;
    std::string why;
    if (!speech.speak("en", "E", pcm, rate, why)) GTEST_SKIP() << why;
    EXPECT_GT(pcm.size(), size_t(rate) / 10);
    for (const char* lang : {"es", "fr", "de", "pt-BR", "ru"}) {
        EXPECT_TRUE(speech.speak(lang, "7", pcm, rate, why)) << lang << ": " << why;
        EXPECT_FALSE(pcm.empty());
    }
    // An unknown language must fail with a reason, and the same object must still speak
    // afterwards.
    EXPECT_FALSE(speech.speak("zz", "E", pcm, rate, why));
    EXPECT_NE(why.find("no voice"), std::string::npos) << why;
    EXPECT_TRUE(speech.speak("en", "Well done!", pcm, rate, why)) << "a failed voice leaves the next one whole";
}

}  // namespace
