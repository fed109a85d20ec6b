// libcurl is no part of a launch until the web is used: the program does not link it, and a
// web client loads it at its first request.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/services/curl_library.h"
#include "platform/services/curl_web_client.h"
#include "test_world.h"

namespace {

bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

TEST(CurlLibrary, TheGameDoesNotLinkItAndAWebClientLoadsItAtItsFirstRequest) {
    FILE* p = popen((std::string("ldd '") + AT_PLAYER_BIN + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string libs;
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) libs.append(buf.data(), n);
    ASSERT_EQ(pclose(p), 0) << libs;
    EXPECT_EQ(libs.find("libcurl"), std::string::npos) << libs;

    if (plat::CurlLibrary::loaded()) GTEST_SKIP() << "an earlier test in this process used the web";
    plat::MainQueue queue;
    plat::CurlWebClient web(queue, {}, nullptr);
    std::string why;
    EXPECT_FALSE(web.allowed("not an address", why));
    EXPECT_FALSE(curlMapped()) << "made, and asked nothing of the web";
    EXPECT_FALSE(web.allowed("http://example.com/", why));  // a real address: libcurl reads it
    EXPECT_EQ(why, "not an https address");
    EXPECT_TRUE(curlMapped());
    EXPECT_NE(plat::CurlLibrary::get(), nullptr);
}

}  // namespace
