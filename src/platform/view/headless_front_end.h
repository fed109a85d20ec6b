#pragma once
// The headless player's screen: no window, no input of its own (the script gives it) and no
// waiting (its frames are exactly 1/60 s). A screenshot opens an off-screen renderer of the
// given size the first time, through `offscreen`.
#include <functional>
#include <memory>

#include "platform/view/front_end.h"

namespace plat {

class HeadlessFrontEnd final : public FrontEnd {
public:
    using Offscreen = std::function<std::unique_ptr<FrontEnd>(int width, int height, std::string& error)>;
    HeadlessFrontEnd(int width, int height, Offscreen offscreen)
        : width_(width), height_(height), offscreen_(std::move(offscreen)) {}

    void poll(InputEvents&) override {}
    void draw(const DrawList&) override {}
    void present() override {}
    bool show(const DrawList&) override { return false; }
    // False with the reason when no off-screen renderer can be had.
    bool screenshot(const DrawList& list, const std::string& pngPath, std::string* error = nullptr) override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int refreshRate() const override { return 60; }
    void setFullScreen(bool on) override { fullScreen_ = on; }
    bool fullScreen() const { return fullScreen_; }
    void setCursorVisible(bool on) override { cursorVisible_ = on; }
    bool cursorVisible() const { return cursorVisible_; }
    void sleep(double) override {}

private:
    int width_, height_;
    Offscreen offscreen_;
    std::unique_ptr<FrontEnd> shots_;
    bool fullScreen_ = false, cursorVisible_ = true;
};

}  // namespace plat
