#include "app/back_end.h"

namespace app {

bool BackEndPictureDecoder::decode(const uint8_t* data, size_t size, plat::PixelGrid& out, std::string& why,
                                   const std::atomic<bool>* stop) const {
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
    if (const plat::PictureDecoder* d = ready_.load()) d->threadEnds();
}

}  // namespace app
