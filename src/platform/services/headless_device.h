#pragma once
// The device of the headless player and of tests: it does nothing but remember what it was
// asked, so a test can read it back.
#include <string>
#include <vector>

#include "platform/services/device.h"

namespace plat {

class HeadlessDevice final : public Device {
public:
    void setOrientation(Orientation o) override { orientation_ = o; }
    Orientation orientation() const override { return orientation_; }
    void setFullScreen(bool on) override { fullScreen_ = on; }
    bool fullScreen() const override { return fullScreen_; }
    void vibrate() override { ++vibrateCount_; }
    // Records accepted addresses in openedUrls() and refused ones in refusedUrls().
    bool openUrl(const std::string& url) override;
    Reachability reachability() const override { return reachability_; }
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void setCursorVisible(bool on) override { cursorVisible_ = on; }
    bool cursorVisible() const override { return cursorVisible_; }

    // Test controls and read-back.
    void setReachability(Reachability r) { reachability_ = r; }
    int vibrateCount() const { return vibrateCount_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    const std::vector<std::string>& refusedUrls() const { return refusedUrls_; }
    void clearQuit() { quitRequested_ = false; }

private:
    Orientation orientation_ = Orientation::Auto;  // nobody has asked for one yet
    bool fullScreen_ = false;
    bool quitRequested_ = false;
    bool cursorVisible_ = true;
    int vibrateCount_ = 0;
    Reachability reachability_ = Reachability::NotReachable;
    std::vector<std::string> openedUrls_;
    std::vector<std::string> refusedUrls_;
};

}  // namespace plat
