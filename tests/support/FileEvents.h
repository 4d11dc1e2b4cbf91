#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fern_test {

// Counts, from now on, what happens to one file name in a folder: how often it is opened and how often
// it is written (in place, or by a file renamed over it), and which files were renamed over it. Linux
// inotify; events are taken when asked for.
class FileEvents {
public:
    FileEvents(const std::string& folder, std::string name);
    ~FileEvents();
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    int opens();
    int writes();
    // The names the files renamed over it had, in order.
    std::vector<std::string> replacedBy();

private:
    void collect();

    int _fd = -1;
    std::string _name;
    int _opens = 0;
    int _writes = 0;
    // Names moved away in the folder, by the cookie their arrival under the new name carries.
    std::map<uint32_t, std::string> _movedFrom;
    std::vector<std::string> _replacedBy;
};

}  // namespace fern_test
