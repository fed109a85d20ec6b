#pragma once
// Which web addresses the device may hand to the system browser.
#include <string>

namespace plat {

// True for an http:// or https:// address (scheme in any case) with a host, and without
// spaces or control characters. Everything else (file:, javascript:, intent: ...) is refused.
bool isWebAddress(const std::string& url);

}  // namespace plat
