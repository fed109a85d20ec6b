#pragma once
// What the game needs of the screen it plays on: the finger's input, a frame's draw list drawn
// and shown, the window's size and refresh rate, full screen and the cursor, a rest between
// frames, and screenshots. The desktop's window (the SDL back end) and the headless player's
// front end implement it; the game talks to nothing else of the window.
//
//   std::unique_ptr<plat::FrontEnd> fe = plat::sdl::openWindow(options, error, &first);
//   while (running) {
//       fe->poll(events);      // window pixels
//       ... a frame of the world, its draw list ...
//       fe->show(list);        // drawn and presented unless the screen already shows it
//       fe->sleep(rest);       // what is left of the display's frame
//   }
#include <string>

#include "platform/input/input_event.h"
#include "platform/view/drawlist.h"

namespace plat {

class Log;

// The window a back end opens.
struct WindowOptions {
    int width = 1280, height = 720;
    // A window on a video driver that shows nowhere (offscreen, dummy) is refused unless asked
    // for: start-up measurements.
    bool offscreenOk = false;
    Log* log = nullptr;  // where warnings about unusable pictures go
    // Where the first frame's pictures are kept drawn between launches; "" keeps none.
    std::string pictureCache;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Appends this frame's input: pointer down, move (only while held) and up in window
    // pixels, Back, Quit on closing, Pause and Resume as the window loses and finds its focus.
    virtual void poll(InputEvents& out) = 0;
    // Draws the list; draw() also presents it. show() draws and presents it unless it is the
    // very picture already on the screen (then it answers false and the display keeps it).
    virtual void draw(const DrawList& list) = 0;
    virtual void present() = 0;
    virtual bool show(const DrawList& list) = 0;
    // Draws the list and writes the frame to a PNG file.
    virtual bool screenshot(const DrawList& list, const std::string& pngPath, std::string* error = nullptr) = 0;

    // The drawing area in pixels (the pointer's coordinates are in the same pixels).
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The display's frames per second (60 when it does not say).
    virtual int refreshRate() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void setCursorVisible(bool on) = 0;
    // Rests the calling thread between frames.
    virtual void sleep(double seconds) = 0;
};

}  // namespace plat
