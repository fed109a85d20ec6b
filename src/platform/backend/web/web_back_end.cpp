#include "platform/backend/web/web_back_end.h"

#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "platform/services/web_address.h"

namespace plat::web {
namespace {

std::function<bool()>* frameFn = nullptr;

void oneFrame() {
    if (!(*frameFn)()) emscripten_cancel_main_loop();
}

class WebDevice final : public Device {
public:
    void setOrientation(Orientation o) override { orientation_ = o; }
    Orientation orientation() const override { return orientation_; }
    void setFullScreen(bool on) override { fullScreen_ = on; }
    bool fullScreen() const override { return fullScreen_; }
    void vibrate() override {
        EM_ASM({
            if (navigator.vibrate) navigator.vibrate(40);
        });
    }
    bool openUrl(const std::string& url) override {
        if (!whyNotALink(url).empty()) return false;
        // noopener: the new tab gets no hold on the game's page (and window.open answers null).
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
        return true;
    }
    Reachability reachability() const override {
        return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::ViaLocalArea : Reachability::NotReachable;
    }
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void setCursorVisible(bool on) override { cursorVisible_ = on; }
    bool cursorVisible() const override { return cursorVisible_; }

private:
    Orientation orientation_ = Orientation::Auto;
    bool fullScreen_ = false;
    bool quitRequested_ = false;
    bool cursorVisible_ = true;
};

class BrowserPrefs final : public Prefs {
public:
    explicit BrowserPrefs(std::unique_ptr<Prefs> files) : files_(std::move(files)) {}
    int getInt(std::string_view key, int def) const override { return files_->getInt(key, def); }
    bool setInt(const std::string& key, int value) override { return kept(files_->setInt(key, value)); }
    bool setInts(const std::vector<std::pair<std::string, int>>& values) override { return kept(files_->setInts(values)); }
    bool hasKey(const std::string& key) const override { return files_->hasKey(key); }
    std::map<std::string, int> all() const override { return files_->all(); }

private:
    // The page's own script writes the data dir back to IndexedDB (one write at a time, the
    // latest state last).
    static bool kept(bool written) {
        if (written) EM_ASM({
                if (Module.keepData) Module.keepData();
            });
        return written;
    }
    std::unique_ptr<Prefs> files_;
};

}  // namespace

void runMainLoop(std::function<bool()> frame) {
    frameFn = new std::function<bool()>(std::move(frame));
    emscripten_set_main_loop(oneFrame, 0, 1);
    __builtin_unreachable();
}

std::unique_ptr<Device> makeDevice() { return std::make_unique<WebDevice>(); }

std::unique_ptr<Prefs> keptInBrowser(std::unique_ptr<Prefs> files) {
    return std::make_unique<BrowserPrefs>(std::move(files));
}

void firstFrameShown() {
    EM_ASM({
        if (Module.firstFrame) Module.firstFrame();
    });
}

}  // namespace plat::web

// The page's script calls this as the browser window changes size (a turn of the phone too):
// the game's window takes the new size in CSS pixels, its canvas that times the pixel ratio.
extern "C" void airport_trip_resize(int width, int height) {
    if (width < 1 || height < 1) return;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(window, width, height);
}
