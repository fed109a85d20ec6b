#pragma once
// Where the game gets its SDL back end: the program loads it as a module the first time it is
// needed (a window, a screenshot, a picture from the web); the tests and benchmarks link it.
// Which of the two a binary has is chosen when it is linked (src/app/back_end/).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/backend/sdl/sdl_back_end.h"

namespace app {

// The back end, loaded on the first call (any thread); null with the reason when it cannot be.
const plat::sdl::BackEnd* sdlBackEnd(std::string& error);

// Loads the back end on a thread of its own while the caller builds the game: the first
// sdlBackEnd() then waits only for what is left of it. Waits for it when it goes.
class BackEndAhead {
public:
    BackEndAhead();
    ~BackEndAhead();
    BackEndAhead(const BackEndAhead&) = delete;
    BackEndAhead& operator=(const BackEndAhead&) = delete;

private:
    std::thread loader_;
};

// Pictures from the web, decoded by the back end's decoder, made at the first picture: a run
// that is sent none never loads the back end for it.
class BackEndPictureDecoder final : public plat::PictureDecoder {
public:
    explicit BackEndPictureDecoder(plat::sdl::Report note) : note_(std::move(note)) {}

    using PictureDecoder::decode;
    bool decode(const uint8_t* data, size_t size, plat::PixelGrid& out, std::string& why,
                const std::atomic<bool>* stop = nullptr) const override;
    void threadEnds() const override;

private:
    plat::sdl::Report note_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<plat::PictureDecoder> real_;
    mutable std::atomic<const plat::PictureDecoder*> ready_{nullptr};
    mutable std::string why_;  // why there is none, once asked
};

}  // namespace app
