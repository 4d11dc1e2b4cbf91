/*
 * Keeps running totals for one file name from an inotify watch on its folder. The constructor
 * starts the watch, and each query first has collect() drain the pending events into the totals.
 * Queries do not reset anything, so their answers count from construction.
 */
#include "support/FileEvents.h"

#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace fern_test {

FileEvents::FileEvents(const std::string& folder, std::string name) : _name(std::move(name)) {
    _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes are watched too, though not counted: inotify merges an event into an identical one still
    // unread just before it, and a close between two opens keeps them apart.
    const uint32_t mask = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_FROM | IN_MOVED_TO;
    if (_fd < 0 || ::inotify_add_watch(_fd, folder.c_str(), mask) < 0) {
        throw std::runtime_error("cannot watch " + folder);
    }
}

FileEvents::~FileEvents() {
    if (_fd >= 0) ::close(_fd);
}

int FileEvents::opens() {
    collect();
    return _opens;
}

int FileEvents::writes() {
    collect();
    return _writes;
}

std::vector<std::string> FileEvents::replacedBy() {
    collect();
    return _replacedBy;
}

void FileEvents::collect() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(_fd, buffer, sizeof buffer);
        // The descriptor does not block: an empty queue makes read fail, which ends the loop.
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Noted for every name, as the event does not tell where the file is going.
            if (event->len > 0 && (event->mask & IN_MOVED_FROM)) _movedFrom[event->cookie] = event->name;
            if (event->len > 0 && _name == event->name) {
                if (event->mask & IN_OPEN) ++_opens;
                if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) ++_writes;
                const auto from = _movedFrom.find(event->cookie);
                // A file moved in from another folder has no noted source: it counts as a write
                // only.
                if ((event->mask & IN_MOVED_TO) && from != _movedFrom.end())
                    _replacedBy.push_back(from->second);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace fern_test
