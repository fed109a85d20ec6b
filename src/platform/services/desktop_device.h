#pragma once
// The device of the desktop build. There is no screen to rotate and no motor to buzz, so
// orientation and vibration are only remembered; full screen and the cursor go to the window
// through callbacks; web addresses open in the desktop's browser.
#include <chrono>
#include <functional>
#include <string>

#include "platform/services/device.h"

struct ifaddrs;

namespace plat {

class DesktopDevice final : public Device {
public:
    // opener: the program (looked up in PATH) that opens an address; it gets the address as
    // its one argument. reachabilityCacheSeconds: how long a look at the network holds.
    explicit DesktopDevice(std::string opener = "xdg-open", double reachabilityCacheSeconds = 5.0);

    void setOrientation(Orientation o) override { orientation_ = o; }
    Orientation orientation() const override { return orientation_; }
    // Calls onFullScreen when the wanted state changes. A window that attaches its callback
    // late reads fullScreen() once.
    void setFullScreen(bool on) override;
    bool fullScreen() const override { return fullScreen_; }
    void vibrate() override { ++vibrateCount_; }
    // Starts the opener without waiting for it; false for an address that is not http(s)
    // or when the opener cannot be started (lastError() tells why).
    bool openUrl(const std::string& url) override;
    // ViaLocalArea when an interface other than loopback is up and has a routable address.
    Reachability reachability() const override;
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    // Calls onCursorVisible when the wanted state changes.
    void setCursorVisible(bool on) override;
    bool cursorVisible() const override { return cursorVisible_; }

    int vibrateCount() const { return vibrateCount_; }
    const std::string& lastError() const { return lastError_; }

    std::function<void(bool)> onFullScreen;
    std::function<void(bool)> onCursorVisible;

private:
    std::string opener_;
    std::chrono::steady_clock::duration cacheFor_;
    Orientation orientation_ = Orientation::Auto;
    bool fullScreen_ = false;
    bool quitRequested_ = false;
    bool cursorVisible_ = true;
    int vibrateCount_ = 0;
    std::string lastError_;
    mutable bool looked_ = false;
    mutable std::chrono::steady_clock::time_point lookedAt_;
    mutable Reachability reachability_ = Reachability::NotReachable;
};

// The reachability a list of interfaces (as getifaddrs gives it) offers: an interface that is
// up, not loopback, with an IPv4 or IPv6 address that is not link-local.
Reachability reachabilityOf(const ifaddrs* interfaces);

}  // namespace plat
