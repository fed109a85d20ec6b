/*
 * Carries out the desktop's side of the device: it passes window wishes on to callbacks, starts an
 * external program for web addresses and reads the system's interface list to tell whether a
 * network is there. Window callbacks fire only on a change, openUrl() leaves its failure text in
 * lastError_, and reachability() keeps its last answer for a set time. These fields have no lock;
 * the one thread started here touches none of them.
 */
#include "platform/services/desktop_device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/services/web_address.h"

extern char** environ;

namespace plat {
namespace {

bool routable(const sockaddr* addr) {
    // getifaddrs may list an interface that has no address.
    if (addr == nullptr) return false;
    if (addr->sa_family == AF_INET) {
        auto a = ntohl(reinterpret_cast<const sockaddr_in*>(addr)->sin_addr.s_addr);
        return a != 0 && (a >> 24) != 127 && (a >> 16) != 0xA9FE;  // not 0.0.0.0, 127/8, 169.254/16
    }
    if (addr->sa_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&a) && !IN6_IS_ADDR_LOOPBACK(&a) && !IN6_IS_ADDR_LINKLOCAL(&a);
    }
    return false;
}

}  // namespace

Reachability reachabilityOf(const ifaddrs* interfaces) {
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        if (routable(i->ifa_addr)) return Reachability::ViaLocalArea;
    }
    return Reachability::NotReachable;
}

DesktopDevice::DesktopDevice(std::string opener, double reachabilityCacheSeconds)
    : opener_(std::move(opener)),
      cacheFor_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(reachabilityCacheSeconds))) {}

void DesktopDevice::setFullScreen(bool on) {
    if (on == fullScreen_) return;
    // Stored before the call, so a callback that reads fullScreen() sees the new state.
    fullScreen_ = on;
    if (onFullScreen) onFullScreen(on);
}

void DesktopDevice::setCursorVisible(bool on) {
    if (on == cursorVisible_) return;
    cursorVisible_ = on;
    if (onCursorVisible) onCursorVisible(on);
}

bool DesktopDevice::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        lastError_ = "refused to open \"" + url + "\": not an http or https address";
        return false;
    }
    // The address goes to the opener as one argument; no shell ever sees it.
    std::string program = opener_;
    // argv takes writable strings, hence the copies.
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    // Ignored signals and the signal mask pass on to a started program, so both are put back to
    // their defaults for the opener.
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&reset, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &reset);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (err != 0) {
        lastError_ = "cannot start " + opener_ + " for \"" + url + "\": " + std::strerror(err);
        return false;
    }
    // Reaped in the background so that no zombie is left; the game does not wait for it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    lastError_.clear();
    return true;
}

Reachability DesktopDevice::reachability() const {
    auto now = std::chrono::steady_clock::now();
    // looked_ marks that there is an answer at all. With 5 s, a call 3 s later gets the stored
    // one, and one at exactly 5 s looks again. A failed look is kept just as long.
    if (looked_ && now - lookedAt_ < cacheFor_) return reachability_;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        reachability_ = reachabilityOf(list);
        ::freeifaddrs(list);
    } else {
        reachability_ = Reachability::NotReachable;
    }
    looked_ = true;
    lookedAt_ = now;
    return reachability_;
}

}  // namespace plat
