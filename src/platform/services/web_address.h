#pragma once
// Which web addresses the device may hand to the system browser.
#include <string>

namespace plat {

// True for an http:// or https:// address (scheme in any case) with a host, and without
// spaces or control characters. Everything else (file:, javascript:, intent: ...) is refused.
bool isWebAddress(const std::string& url);
// The same, and https only: what may leave the game as a link, and what the web client fetches.
bool isHttpsAddress(const std::string& url);
// An address as it may go into the log: control characters shown as \xNN, cut after 200 bytes.
std::string loggableAddress(const std::string& url);

}  // namespace plat
