#pragma once

#include <string>

namespace fern_test {

// Counts, from now on, what happens to one file name in a folder: how often it is opened and how often
// it is written (in place, or by a file renamed over it). Linux inotify; events are taken when asked
// for.
class FileEvents {
public:
    FileEvents(const std::string& folder, std::string name);
    ~FileEvents();
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    int opens();
    int writes();

private:
    void collect();

    int _fd = -1;
    std::string _name;
    int _opens = 0;
    int _writes = 0;
};

}  // namespace fern_test
