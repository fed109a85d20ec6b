// Test runs and benchmarks leave no folders behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/player.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(TempDir, GoesWithItsOwnerAndEverythingInItAMovedFromOneRemovesNothing) {
    std::string path;
    {
        TempDir outer("temp-test");
        {
            TempDir first("temp-test");
            path = first.path();
            fs::create_directories(fs::path(path) / "data" / "deep");
            std::ofstream(fs::path(path) / "data" / "deep" / "prefs.json") << "{}";
            outer = std::move(first);  // outer's own folder goes now, first's is handed over
        }
        EXPECT_TRUE(fs::exists(fs::path(path) / "data" / "deep" / "prefs.json"));
    }
    EXPECT_FALSE(fs::exists(path));
}

// The folders handed out to tests (and the fresh data folder of every Session) live until the
// test program ends, then go. A child process stands in for the program.
TEST(TempDir, FreshFoldersAndASessionsDataFolderGoWhenTheProgramEnds) {
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_[0]);
        std::string paths = testing_support::freshDir("exit") + "\n";
        {
            testing_support::Session s;
            paths += s.dataDir() + "\n";
        }
        std::ofstream(fs::path(testing_support::freshDir("exit")) / "left.txt") << "x";
        (void)!write(pipe_[1], paths.data(), paths.size());
        close(pipe_[1]);
        std::exit(0);
    }
    close(pipe_[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(pipe_[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(got);
    int seen = 0;
    for (std::string line; std::getline(lines, line); ++seen) EXPECT_FALSE(fs::exists(line)) << line;
    EXPECT_EQ(seen, 2);
}
