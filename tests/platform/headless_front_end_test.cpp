#include <gtest/gtest.h>

#include "platform/view/headless_front_end.h"

namespace {

// An off-screen renderer that counts its screenshots.
struct Counting final : plat::FrontEnd {
    int* shots;
    explicit Counting(int* s) : shots(s) {}
    void poll(plat::InputEvents&) override {}
    void draw(const plat::DrawList&) override {}
    void present() override {}
    bool show(const plat::DrawList&) override { return true; }
    bool screenshot(const plat::DrawList&, const std::string&, std::string*) override { return ++*shots, true; }
    int width() const override { return 1; }
    int height() const override { return 1; }
    int refreshRate() const override { return 60; }
    void setFullScreen(bool) override {}
    void setCursorVisible(bool) override {}
    void sleep(double) override {}
};

}  // namespace

// The renderer opens at the headless size on the first screenshot and serves every later one;
// one that cannot be had is a failure with its reason, and the next screenshot tries again.
TEST(HeadlessFrontEnd, OpensItsRendererOnceAndReportsOneThatCannotBeHad) {
    int opened = 0, shots = 0;
    bool fail = true;
    plat::HeadlessFrontEnd fe(800, 600, [&](int w, int h, std::string& error) -> std::unique_ptr<plat::FrontEnd> {
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
        if (fail) {
            error = "no renderer here";
            return nullptr;
        }
        ++opened;
        return std::make_unique<Counting>(&shots);
    });
    plat::DrawList list;
    std::string error;
    EXPECT_FALSE(fe.screenshot(list, "a.png", &error));
    EXPECT_EQ(error, "no renderer here");
    fail = false;
    EXPECT_TRUE(fe.screenshot(list, "a.png", &error));
    EXPECT_TRUE(fe.screenshot(list, "b.png", &error));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shots, 2);

    plat::HeadlessFrontEnd none(10, 10, nullptr);
    EXPECT_FALSE(none.screenshot(list, "c.png", &error));
    EXPECT_FALSE(error.empty());
}
