// The headless player: its script, in this process against a fixture scene, and the real
// program's exit codes and state dump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/player.h"

namespace {

using nlohmann::json;
using testing_support::fixtures;
using testing_support::play;
using testing_support::PlayOptions;
using testing_support::PlayResult;

// Runs the script in this process against the "core" fixture assets, leaving the other options at
// their defaults, so cases differ only in their script text.
PlayResult playCore(const std::string& script) {
    PlayOptions o;
    o.assetsDir = fixtures() + "/core";
    return play(script, o);
}

// The "step ..." lines of the run's debug log.
std::vector<std::string> stepsOf(const PlayResult& r) {
    std::vector<std::string> v;
    // The rfind from position 0 is a prefix test, so a line with "step " further in is not
    // counted. at() throws when the dump has no log, so a missing log cannot pass for an empty
    // list of steps.
    for (auto& l : r.state.at("log"))
        if (l.get<std::string>().rfind("step ", 0) == 0) v.push_back(l.get<std::string>());
    return v;
}

struct ScriptCase {
    const char* what;
    // A std::string rather than a char pointer, because one case carries a NUL byte in the middle
    // of its script, where a C string would end.
    std::string script;
    int code;
    std::string err;  // part of the reason written, empty when none is expected
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ScriptCase. Failure output and test listings then show the label instead of a byte dump.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.what; }

class ScriptExit : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptExit, CodeAndReason) {
    const ScriptCase& c = GetParam();
    PlayResult r = playCore(c.script);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    // An empty string is found in every text, so the search below would pass whatever was written.
    // Cases without a reason therefore demand that the error text is empty.
    if (c.err.empty()) {
        EXPECT_EQ(r.err, "") << c.what;
    } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n  reason: " << r.err << "\n  wanted: " << c.err;
    }
    if (c.code == 2) {
        EXPECT_EQ(r.state.at("time"), 0.0) << "a bad line fails before anything runs";
    }
    // front() is evaluated only when the check fails, since the macro builds its message on the
    // failing branch, so an empty list is never dereferenced.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(
    Expectations, ScriptExit,
    ::testing::Values(
        ScriptCase{"expectations that hold", "# the start\n\nexpect-scene 0\nexpect-pref L2 0\nwait 0.2\n", 0, ""},
        ScriptCase{"wrong scene", "wait 0.1\nexpect-scene 1\n", 1, "line 2: expected scene 1, the game is in scene 0 (Core)"},
        ScriptCase{"missing log line", "expect-log step Tapped\n", 1, "line 1: no debug log line contains \"step Tapped\""},
        ScriptCase{"preference not set", "expect-pref L2 1\n", 1, "line 1: expected preference L2 = 1, it is 0"},
        ScriptCase{"no such object", "tap-object Bags\n", 1, "line 1: there is no object named \"Bags\""},
        ScriptCase{"scene never comes", "wait-scene 1 0.5\n", 1, "line 1: wait-scene 1 timed out after 0.5 s"},
        ScriptCase{"a bad line further down fails before the first runs", "expect-scene 1\nfly\n", 2, "line 2"}));

INSTANTIATE_TEST_SUITE_P(
    BadLines, ScriptExit,
    ::testing::Values(ScriptCase{"unknown command", "wait 1\n# fine\n\nfly 2 3\n", 2, "line 4: unknown command \"fly\""},
                      ScriptCase{"negative wait", "wait -1\n", 2, "line 1: wait takes SECONDS"},
                      ScriptCase{"a word for a number", "wait 1\nwait soon\n", 2, "line 2: wait takes SECONDS"},
                      ScriptCase{"too few numbers", "tap 1\n", 2, "line 1: tap takes X Y"},
                      ScriptCase{"too many numbers", "drag 0 0 1 1 0.5 9\n", 2, "line 1: drag takes"},
                      ScriptCase{"an unknown key", "key home\n", 2, "line 1: key takes back, backspace, enter or switch"},
                      ScriptCase{"a pad way that is none", "pad b\n", 2, "line 1: pad takes a, up, down, left or right"},
                      ScriptCase{"a pad without a way", "pad\n", 2, "line 1: pad takes a, up"},
                      ScriptCase{"pause with a word after it", "pause 3\n", 2, "line 1: pause takes nothing"},
                      ScriptCase{"close-ads with a word after it", "close-ads now\n", 2, "line 1: close-ads takes nothing"},
                      ScriptCase{"print without a name", "print\n", 2, "line 1: print takes NAME"},
                      ScriptCase{"nothing to type", "type\n", 2, "line 1: type takes TEXT"},
                      ScriptCase{"a preference value that is no number", "expect-pref L2 open\n", 2, "line 1: expect-pref"}));

// Numbers are checked before they are converted: none of these may wrap, truncate or overflow.
INSTANTIATE_TEST_SUITE_P(
    HostileLines, ScriptExit,
    ::testing::Values(
        ScriptCase{"a preference value past the int range", "expect-pref L2 1e10\n", 2, "line 1: expect-pref takes KEY VALUE"},
        ScriptCase{"a preference value that is not whole", "expect-pref L2 1.5\n", 2, "line 1: expect-pref takes KEY VALUE"},
        ScriptCase{"a wait whose frames overflow an int", "wait 35791395\n", 2, "line 1: wait takes SECONDS (0 to 3600)"},
        ScriptCase{"a negative timeout", "wait-scene 1 -1\n", 2, "line 1: wait-scene takes N [TIMEOUT]"},
        ScriptCase{"a scene number past the int range", "wait-scene 1e10\n", 2, "line 1: wait-scene takes N"},
        ScriptCase{"a scene number that is not whole", "expect-scene 0.5\n", 2, "line 1: expect-scene takes N"},
        ScriptCase{"a place no float holds", "tap 1e300 0\n", 2, "line 1: tap takes X Y (places from -1000 to 1000"},
        ScriptCase{"a negative drag time", "drag 0 0 1 1 -1\n", 2, "line 1: drag takes X1 Y1 X2 Y2 [SECONDS]"},
        ScriptCase{"a drag time past an hour", "drag-object Bag 0 0 4000\n", 2, "line 1: drag-object takes NAME X Y [SECONDS]"},
        ScriptCase{"an embedded NUL", std::string("wait 0.1\nwait\0 1\n", 16), 2, "line 2: the line holds a NUL byte"},
        ScriptCase{"a line past 4096 bytes", "wait 0.1\n# " + std::string(5000, 'x') + "\n", 2, "line 2: longer than 4096 bytes"},
        ScriptCase{"a command with a terminal escape is echoed escaped", "\x1b[2Jfly\n", 2, "unknown command \"\\x1b[2Jfly\""},
        ScriptCase{"the longest wait and timeout are fine", "wait 0\nwait-scene 0 3600\nexpect-pref L2 -2147483648\n", 1,
                   "line 3: expected preference L2 = -2147483648, it is 0"}));

TEST(Player, PrintOfANameThatIsNotUtf8PrintsEscapedText) {
    // The bytes ff and fe never occur in UTF-8, and nlohmann::json by default throws when it dumps
    // such a string. The run has to end with code 0, each bad byte becoming one U+FFFD in the
    // printed name.
    PlayResult r = playCore("print Bag\xff\xfe\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.prints();
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0], json::parse(R"({"name": "Bag\ufffd\ufffd", "found": false})"));
}

TEST(Player, AFailedExpectStopsTheScript) {
    // "tap-object Bag" alone logs "step Tapped", as the Tapping cases show. An empty list of steps
    // therefore proves that the second line did not run after the first had failed.
    PlayResult r = playCore("expect-scene 1\ntap-object Bag\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(stepsOf(r), std::vector<std::string>{});
}

TEST(Player, PrintShowsTheHousePlanFields) {
    PlayResult r = playCore("wait 0.1\nprint Cup\nprint Arrow\nprint Front\nprint Hidden\nprint Nobody\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.prints();
    // An assertion that ends the test, because the indexes below would run past the end if a print
    // were missing. The entries stand in the order of the print commands.
    ASSERT_EQ(lines.size(), 5u) << r.out;

    const json& cup = lines[0];
    for (const char* key : {"name", "position", "localPosition", "rotation", "scale", "color", "sortingOrder", "frame",
                            "active", "components", "tweens"})
        EXPECT_TRUE(cup.contains(key)) << key;
    EXPECT_EQ(cup["name"], "Cup");
    // Under "Shelf" at (1, 1) with scale 2: world (1 + 2 * 0.5, 1 + 2 * 0.25).
    EXPECT_EQ(cup["position"], json::parse("[2.0, 1.5, 0.0]"));
    EXPECT_EQ(cup["localPosition"], json::parse("[0.5, 0.25, 0.0]"));
    EXPECT_EQ(cup["rotation"], json::parse("[0.0, 0.0, 30.0]"));
    // The object's own scale: the parent's factor of 2 shows up in the world position but not
    // here.
    EXPECT_EQ(cup["scale"], json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(cup["color"], json::parse("[1.0, 1.0, 1.0, 1.0]"));
    EXPECT_EQ(cup["sortingOrder"], 3);
    EXPECT_EQ(cup["frame"], "Cup");
    EXPECT_EQ(cup["active"], true);
    EXPECT_EQ(cup["components"], json::parse(R"(["Sprite"])"));
    EXPECT_EQ(cup["tweens"], json::array());

    const json& arrow = lines[1];  // bobbing: 0.2 down and back, for ever
    // Guards the [0] below, which must not be used on an empty array.
    ASSERT_EQ(arrow["tweens"].size(), 1u) << arrow.dump();
    EXPECT_EQ(arrow["tweens"][0]["kind"], "move");
    // 1.8 has no exact binary form, hence the tolerance. Values such as 0.5 or 0.75 do have one
    // and are compared exactly elsewhere in this test.
    EXPECT_NEAR(arrow["tweens"][0]["to"][1].get<double>(), 1.8, 1e-6);
    EXPECT_EQ(arrow["tweens"][0]["remaining"], -1);
    EXPECT_EQ(arrow["components"], json::parse(R"(["Sprite", "DownArrowEffect"])"));

    EXPECT_EQ(lines[2]["color"], json::parse("[1.0, 0.5, 0.5, 0.75]"));
    // The conversion throws if "components" is not an array of strings, which fails the test.
    std::vector<std::string> parts = lines[2]["components"];
    // Sorted so that the check depends on which components are there and not on their order; the
    // expected list is alphabetical to match.
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<std::string>{"BoxCollider2D", "Button", "Sprite"}));
    // An inactive object is still found and printed, unlike the name in the next check, which
    // belongs to no object.
    EXPECT_EQ(lines[3]["active"], false);
    // Printing an unknown name is an answer and not an error: the script above still ended with 0,
    // whereas tap-object on an unknown name ends with 1.
    EXPECT_EQ(lines[4], json::parse(R"({"name": "Nobody", "found": false})"));
}

struct TapCase {
    const char* what;
    std::string script;
    // The complete log lines in the order they are expected; empty when the taps must call
    // nothing.
    std::vector<std::string> steps;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.what; }

class Tapping : public ::testing::TestWithParam<TapCase> {};

TEST_P(Tapping, CallsTheButtonsStep) {
    const TapCase& c = GetParam();
    PlayResult r = playCore(c.script);
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    // Compares the whole list, so a missing call, a second call from one tap or a wrong order all
    // fail.
    EXPECT_EQ(stepsOf(r), c.steps) << c.what;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

// A tap that reaches no button is no error: Cup has only a Sprite, so tapping it logs nothing and
// the script still ends with 0. In the press case the pointer goes down at (-2, -1) and is
// released at (0, 0), and no step may follow. Tests are named by index because GoogleTest allows
// no spaces in parameter names, and the labels have them.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Tapping,
    ::testing::Values(
        TapCase{"tap-object at the object's centre", "tap-object Bag\nexpect-log step Tapped\n", {"step Tapped"}},
        TapCase{"tap by place", "tap -2.3 -0.7\n", {"step Tapped"}},
        TapCase{"the card drawn on top takes the tap", "tap 2.5 -1\n", {"step FrontCard"}},
        TapCase{"beside the top card the lower one answers", "tap 1.5 -1.5\n", {"step BackCard"}},
        TapCase{"a button with a number", "tap-object Counter\n", {"step Pick 3"}},
        TapCase{"nothing there", "tap 0 0\ntap-object Cup\n", {}},
        TapCase{"released somewhere else", "press -2 -1\nmove 0 0 0.2\nrelease\n", {}},
        TapCase{"each tap once", "tap-object Bag\nwait 0.5\ntap-object Bag\n", {"step Tapped", "step Tapped"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- the real program ----------------------------------------------------------------------

struct ProgramRun {
    // Stays -1 when the program could not be started, and is -1 too when it did not exit normally,
    // so neither matches an expected code.
    int code = -1;
    std::vector<std::string> out;  // lines of standard output
    std::string err;
};

ProgramRun runPlayer(const std::string& script) {
    std::string dir = testing_support::freshDir("cli");
    std::string scriptFile = dir + "/script.txt", errFile = dir + "/stderr.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(scriptFile) << script;
    // Standard error goes to a file so that the pipe carries standard output alone and its last
    // line can be parsed as the state. The single quotes keep paths with spaces whole in the
    // shell.
    std::string cmd = std::string("'") + AT_PLAYER_BIN + "' --headless --assets '" + fixtures() + "/cli' --data-dir '" +
                      dir + "/data' --script '" + scriptFile + "' --dump-state 2>'" + errFile + "'";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string all;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
    // pclose waits for the exit, so it comes after the loop has read to the end; a program still
    // blocked on a full pipe could not finish.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(all);
    // getline adds no empty entry after a final newline, so out.back() is the last line really
    // printed.
    for (std::string line; std::getline(in, line);) r.out.push_back(line);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    // Only after the error file has been read, since it lies in this directory.
    std::filesystem::remove_all(dir);
    return r;
}

TEST(PlayerProgram, ExitCodesAndTheStateDumpLast) {
    struct Case {
        const char* what;
        std::string script;
        int code;
        double time;
    };
    // The times show how far each script came: the failed expect stops at 0.25 and the "wait 1"
    // after it adds nothing, while the bad line keeps even the first wait from running, so the
    // clock stays at 0.
    const Case cases[] = {
        {"a script that passes", "wait 0.5\nexpect-scene 0\nprint Box\n", 0, 0.5},
        {"an expect that fails", "wait 0.25\nexpect-scene 3\nwait 1\n", 1, 0.25},
        {"a bad line", "wait 0.5\njump 1\n", 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = runPlayer(c.script);
        EXPECT_EQ(r.code, c.code) << r.err;
        ASSERT_FALSE(r.out.empty()) << r.err;
        // With exceptions turned off, unparsable text gives a discarded value, for which
        // is_object() is false. The next check can then show the offending line.
        json state = json::parse(r.out.back(), nullptr, false);
        ASSERT_TRUE(state.is_object()) << r.out.back();
        EXPECT_EQ(state["scene"], 0);
        EXPECT_EQ(state["sceneName"], "Plain");
        EXPECT_NEAR(state["time"].get<double>(), c.time, 1e-6);
        EXPECT_TRUE(state["game"].is_object());
        EXPECT_TRUE(state["game"].contains("SelectionJ"));
        EXPECT_TRUE(state["prefs"].is_object());
        EXPECT_TRUE(state["log"].is_array());
        if (c.code == 0) {
            // One line from print and one from the dump, and nothing else on standard output.
            ASSERT_EQ(r.out.size(), 2u);
            EXPECT_EQ(json::parse(r.out[0])["name"], "Box");
        }
        if (c.code == 2) {
            EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
        }
    }
}

// --- the real program reading its script from a stream -------------------------------------

// The player with `--script -`, its standard input a pipe the test writes to.
class StreamedPlayer {
public:
    StreamedPlayer() : dir_(testing_support::freshDir("stream")) {
        ::signal(SIGPIPE, SIG_IGN);  // the player may stop reading before the test stops writing
        int in[2], out[2];
        // O_CLOEXEC keeps the original pipe ends out of the executed player. If it inherited the
        // write end of its own input, it would never see the end of the stream. The copies dup2
        // makes on 0 and 1 do not carry the flag and survive. When a pipe cannot be made, the
        // members keep their initial values.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // A file needs no reader, so the player cannot block on its error output while the
            // test is busy writing or waiting on the other pipes.
            int err = ::open((dir_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            // Freed memory is given back at once, so what the process holds is what it uses.
            std::string asan = std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") + ":quarantine_size_mb=1";
            ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
            // Named strings, because the pointers handed to execl must stay valid during the call.
            // If execl returns it has failed, and _exit leaves without running the exit handlers
            // copied from the test process.
            std::string assets = fixtures() + "/cli", data = dir_ + "/data";
            ::execl(AT_PLAYER_BIN, AT_PLAYER_BIN, "--headless", "--assets", assets.c_str(), "--data-dir", data.c_str(),
                    "--script", "-", "--dump-state", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent keeps only the ends it uses. With its copy of the player's output end still
        // open, reading would never reach the end after the player exits.
        in_ = in[1];
        out_ = out[0];
    }
    ~StreamedPlayer() {
        closeInput();
        // -2 means that nobody has waited for the child yet. Waiting here leaves no zombie and
        // makes sure the player is gone before its directory is removed.
        if (pid_ > 0 && code_ == -2) finish();
        if (out_ >= 0) ::close(out_);
        std::filesystem::remove_all(dir_);
    }

    bool write(const std::string& s) {
        // A pipe may take only part of a large buffer, so the loop goes on from what was accepted.
        // False means that the rest could not be written, as when the player has already exited.
        for (size_t done = 0; done < s.size();) {
            ssize_t n = ::write(in_, s.data() + done, s.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Closing is how the player learns that the script is over. Resetting to -1 makes further
    // calls harmless, which finish() and the destructor rely on.
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // The next line of standard output, waiting at most `seconds`; empty when none came.
    std::string readLine(double seconds) {
        for (;;) {
            // Looks in the buffer before reading, because one read may bring several lines; the
            // rest waits for later calls.
            if (size_t nl = buffered_.find('\n'); nl != std::string::npos) {
                std::string line = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return {};
            char buf[4096];
            ssize_t n = ::read(out_, buf, sizeof buf);
            // The stream has ended or failed. An unfinished last line stays in the buffer and is
            // not returned.
            if (n <= 0) return {};
            buffered_.append(buf, static_cast<size_t>(n));
        }
    }
    // Waits for the exit; the code, and the largest memory it held (KiB).
    int finish() {
        // Input is closed before the output is drained; otherwise the player would wait for more
        // script while the test waits for its output. Draining comes before the wait because a
        // player stuck on a full pipe could not exit.
        closeInput();
        while (!readLine(30).empty()) {
        }
        int status = 0;
        rusage ru{};
        ::wait4(pid_, &status, 0, &ru);
        // wait4 reports this one child, so the peaks of two runs can be compared; the usage of all
        // children together would keep the larger one. Linux gives the figure in KiB.
        maxRssKb_ = ru.ru_maxrss;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }
    std::string err() const {
        std::ifstream e(dir_ + "/stderr.txt");
        return std::string(std::istreambuf_iterator<char>(e), {});
    }
    long maxRssKb() const { return maxRssKb_; }

private:
    std::string dir_, buffered_;
    pid_t pid_ = -1;
    // code_ is -2 until the child has been waited for, and -1 when it ended other than by a normal
    // exit.
    int in_ = -1, out_ = -1, code_ = -2;
    long maxRssKb_ = 0;
};

TEST(PlayerStream, LinesRunAsTheyArriveWhileTheStreamStaysOpen) {
    StreamedPlayer p;
    ASSERT_TRUE(p.write("wait 0.5\nprint Box\n"));
    // The input is still open here, so a player that read its whole script before running it would
    // print nothing and this would time out.
    std::string line = p.readLine(20);
    ASSERT_FALSE(line.empty()) << "nothing printed while the stream is open\n" << p.err();
    EXPECT_EQ(json::parse(line)["name"], "Box");
    ASSERT_TRUE(p.write("expect-scene 0\nwait 0.25"));  // the last line has no end
    EXPECT_EQ(p.finish(), 0) << p.err();
}

struct StreamCase {
    const char* what;
    // Writes the case's script and may ignore a failed write, since the player is free to stop
    // reading at the bad line.
    std::function<void(StreamedPlayer&)> feed;
    int code;
    std::string err;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class StreamLines : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamLines, CodeAndReason) {
    const StreamCase& c = GetParam();
    StreamedPlayer p;
    c.feed(p);
    // finish() has to come before the text of err() is checked, so that the player has written
    // everything to the file.
    EXPECT_EQ(p.finish(), c.code) << p.err();
    EXPECT_NE(p.err().find(c.err), std::string::npos) << p.err() << "\n  wanted: " << c.err;
}

// A stream cannot be checked ahead as a script file is: the good first line may already have run
// when the bad second one arrives, yet the exit code is still 2.
INSTANTIATE_TEST_SUITE_P(
    Hostile, StreamLines,
    ::testing::Values(
        StreamCase{"a line that never ends is cut off at 4096 bytes",
                   [](StreamedPlayer& p) { p.write("wait 0.1\n" + std::string(1u << 20, 'x')); }, 2,
                   "line 2: longer than 4096 bytes"},
        StreamCase{"a NUL in a line", [](StreamedPlayer& p) { p.write(std::string("wait 0.1\nwait\0 1\n", 16)); }, 2,
                   "line 2: the line holds a NUL byte"},
        StreamCase{"a bad line stops the stream there", [](StreamedPlayer& p) { p.write("wait 0.1\nexpect-pref L2 1e10\nwait 1\n"); },
                   2, "line 2: expect-pref takes KEY VALUE"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// 64 MB of comment lines go through in lines of 1 KB; the player holds no more than a line.
TEST(PlayerStream, AnEndlessStreamKeepsMemoryFlat) {
    auto peak = [](size_t megabytes) {
        StreamedPlayer p;
        std::string chunk;
        // Two characters, 1021 letters and the newline make 1024 bytes, well under the 4096
        // allowed in a line; 1024 such lines make the megabyte.
        for (int i = 0; i < 1024; ++i) chunk += "# " + std::string(1021, 'a') + "\n";  // 1 MB
        for (size_t i = 0; i < megabytes; ++i)
            if (!p.write(chunk)) break;
        // A real command at the end, so that code 0 means the player read through all the comments
        // and still runs what follows.
        p.write("expect-scene 0\n");
        EXPECT_EQ(p.finish(), 0) << p.err();
        return p.maxRssKb();
    };
    // The small run is the baseline: what the program needs just to start is in both peaks and
    // drops out of the difference.
    long small = peak(1), large = peak(64);
    // The limit is 16 MiB in KiB. The large run sends 63 MiB more than the small one, so a player
    // that kept what it read would go far past it.
    EXPECT_LT(large - small, 16 * 1024) << "peak " << small << " KiB after 1 MB, " << large << " KiB after 64 MB";
}

}  // namespace
