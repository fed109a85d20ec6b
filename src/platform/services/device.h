#pragma once
// The device as the game sees it: orientation, full screen, vibration, web addresses,
// quitting, reachability.
#include <functional>
#include <string>

namespace plat {

enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown, Auto };
enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class Device {
public:
    virtual ~Device() = default;
    virtual void setOrientation(Orientation o) = 0;
    virtual Orientation orientation() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    virtual void vibrate() = 0;
    // Opens a web address in the system browser or store. Only http and https addresses.
    virtual bool openUrl(const std::string& url) = 0;
    virtual Reachability reachability() const = 0;
    // Asks the application to end; the quitting event runs first.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual void setCursorVisible(bool on) = 0;
    virtual bool cursorVisible() const = 0;
};

}  // namespace plat
