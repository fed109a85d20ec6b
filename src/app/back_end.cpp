/*
 * Starts the back end's load early on a helper thread, and puts off making the picture decoder
 * until a picture comes. Both go through sdlBackEnd(), so neither depends on the other having run.
 */
#include "app/back_end.h"

#include <system_error>

namespace app {

BackEndAhead::BackEndAhead() {
    try {
        loader_ = std::thread([] {
            std::string error;  // told by whoever asks for it next
            sdlBackEnd(error);
        });
    } catch (const std::system_error&) {
        // no thread to be had: the first sdlBackEnd() loads it
    }
}

BackEndAhead::~BackEndAhead() {
    if (loader_.joinable()) loader_.join();
}

bool BackEndPictureDecoder::decode(const uint8_t* data, size_t size, plat::PixelGrid& out, std::string& why,
                                   const std::atomic<bool>* stop) const {
    // A first try that finds no decoder is final: ready_ stays null and later calls answer with
    // the why_ kept here.
    std::call_once(once_, [this] {
        if (const plat::sdl::BackEnd* b = sdlBackEnd(why_)) real_ = b->pictureDecoder(note_);
        ready_ = real_.get();
    });
    const plat::PictureDecoder* d = ready_.load();
    if (!d) {
        why = why_;
        return false;
    }
    return d->decode(data, size, out, why, stop);
}

void BackEndPictureDecoder::threadEnds() const {
    // Reads ready_ without the call_once, so a thread that ends never causes a load.
    if (const plat::PictureDecoder* d = ready_.load()) d->threadEnds();
}

}  // namespace app
