/*
 * Sorts each address it is asked to open into one of two lists, launching nothing.
 */
#include "platform/services/headless_device.h"

#include "platform/services/web_address.h"

namespace plat {

bool HeadlessDevice::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        refusedUrls_.push_back(url);
        return false;
    }
    openedUrls_.push_back(url);
    return true;
}

}  // namespace plat
