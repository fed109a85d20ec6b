/*
 * Answers fetches from a table: reply() notes the address, copies the answer out under the mutex,
 * decodes a picture after letting go of it, and posts the callback with the finished reply to the
 * queue. answer() and fail() change what later fetches get.
 */
#include "platform/services/stand_in_web_client.h"

#include <utility>

namespace plat {

void StandInWebClient::answer(const std::string& url, long status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[url] = {status, std::move(body)};
}

void StandInWebClient::fail(const std::string& url) {
    std::lock_guard lock(mutex_);
    answers_.erase(url);
}

void StandInWebClient::fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) {
    reply(url, false, scope, std::move(done));
}

void StandInWebClient::fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) {
    reply(url, true, scope, std::move(done));
}

void StandInWebClient::reply(const std::string& url, bool picture, MainQueue::Scope scope, WebDone done) {
    WebReply r;
    r.url = url;
    std::string body;
    {
        std::lock_guard lock(mutex_);
        asked_.push_back(url);
        if (auto it = answers_.find(url); it != answers_.end()) {
            r.status = it->second.status;
            if (r.status < 200 || r.status >= 300) {
                r.error = "the server answered " + std::to_string(r.status);
            } else {
                r.outcome = WebReply::Outcome::Done;
                if (picture) body = it->second.body;
                else r.text = it->second.body;
            }
        } else {
            r.error = "no network (stand-in)";
        }
    }
    if (picture && r.done()) {
        auto pixels = std::make_shared<PixelGrid>();
        // This reason stands when there is no decoder; otherwise the decoder is given it to
        // overwrite.
        std::string why = "no picture decoder";
        if (decoder_ && decoder_->decode(reinterpret_cast<const uint8_t*>(body.data()), body.size(), *pixels, why)) {
            r.pixels = std::move(pixels);
        } else {
            // The status stays as it was, so a picture that fails to decode can carry 200 together
            // with a network error.
            r.outcome = WebReply::Outcome::NetworkError;
            r.error = why;
        }
    }
    // Callback and reply move into the posted task, which may outlive this call. Without a
    // callback nothing is posted, though the address has been noted.
    if (done) queue_.post(scope, [done = std::move(done), r = std::move(r)] { done(r); });
}

std::vector<std::string> StandInWebClient::asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

}  // namespace plat
