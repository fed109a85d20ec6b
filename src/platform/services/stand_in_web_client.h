#pragma once
// A web client that answers from a table, through the main-thread queue like the real one:
// an address it has an answer for gets that answer in the next frame, any other a network
// error. Tests set answers and look at what was asked; the headless player has no answers,
// so it plays as a device without a network does.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/web_client.h"

namespace plat {

class StandInWebClient : public WebClient {
public:
    explicit StandInWebClient(MainQueue& queue) : queue_(queue) {}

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
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> asked_;
};

}  // namespace plat
