#pragma once
// Which web addresses the device may hand to the system browser.
#include <cstddef>
#include <string>

namespace plat {

// The longest address the game fetches, opens or keeps as a link.
constexpr size_t kMaxAddressBytes = 2048;

// True for an http:// or https:// address (scheme in any case) with a host, valid UTF-8 of at
// most kMaxAddressBytes, without spaces or control characters. Everything else (file:,
// javascript:, intent: ...) is refused.
bool isWebAddress(const std::string& url);
// The same, and https only: what may leave the game as a link, and what the web client fetches.
bool isHttpsAddress(const std::string& url);
// Why `url` may not be a link ("not valid UTF-8", "longer than 2048 bytes", "not an https
// address"); empty when it may.
std::string whyNotALink(const std::string& url);
// Text from outside as it may go into the log: valid UTF-8, with control characters, bytes
// that are not UTF-8 and the marks that turn the direction of text shown as \xNN or \u{NNNN},
// cut after 200 bytes (never inside a character) with "..." after it.
std::string loggableAddress(const std::string& url);

}  // namespace plat
