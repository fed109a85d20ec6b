#pragma once
// A web client that answers from a table, through the main-thread queue like the real one:
// an address it has an answer for gets that answer in the next frame (an answer other than
// 2xx, or a picture that does not decode, as the network error the real client makes of it),
// any other address a network error. Tests set answers and look at what was asked; the headless player has no answers,
// so it plays as a device without a network does.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/picture_decoder.h"
#include "platform/services/web_client.h"

namespace plat {

class StandInWebClient : public WebClient {
public:
    // `decoder` decodes the pictures it answers with, as the real client does; none: every
    // picture is a network error.
    explicit StandInWebClient(MainQueue& queue, const PictureDecoder* decoder = nullptr) : queue_(queue), decoder_(decoder) {}

    void answer(const std::string& url, long status, std::string body);  // text and picture alike
    void fail(const std::string& url);                                  // a network error (the default)

    void fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) override;
    void fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) override;

    std::vector<std::string> asked() const;  // every address asked for, in order

private:
    void reply(const std::string& url, bool picture, MainQueue::Scope scope, WebDone done);

    struct Answer {
        long status;
        std::string body;
    };
    MainQueue& queue_;
    const PictureDecoder* decoder_;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> asked_;
};

}  // namespace plat
