#pragma once
// Fetching from the web: texts (a link, a status) and pictures (decoded on the way).
// A request is made on the main thread and answered later, once, on the main thread through
// the main-thread queue, for the scene given: a scene that has ended by then never hears back.
// `CurlWebClient` fetches for real on a worker thread; `StandInWebClient` answers from a table
// for tests and for the headless player.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/main_queue.h"
#include "platform/view/picture.h"

namespace plat {

struct WebReply {
    enum class Outcome { Done, NetworkError };
    Outcome outcome = Outcome::NetworkError;
    std::string url;
    long status = 0;             // the server's answer (200; 404 and the like are network errors)
    std::string text;            // fetchText: the body
    // fetchPicture: the body decoded (PNG or JPEG), at most PictureDecoder::kFitSide on a side;
    // the body itself is not kept.
    std::shared_ptr<const PixelGrid> pixels;
    std::string error;           // NetworkError: what went wrong, for the debug log

    // Finished without a network error: a good answer (2xx), and for a picture one that decodes.
    bool done() const { return outcome == Outcome::Done; }
};

using WebDone = std::function<void(const WebReply&)>;

class WebClient {
public:
    virtual ~WebClient() = default;
    // Main thread. `done` runs once on the main thread, unless `scope`'s scene ends first.
    virtual void fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) = 0;
    virtual void fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) = 0;
};

}  // namespace plat
