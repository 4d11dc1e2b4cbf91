#pragma once

#include <string>

namespace fern_test {

// A fresh folder under the system's temporary directory, removed with its contents on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // No trailing '/'.
    const std::string& path() const { return _path; }
    std::string file(const std::string& relative) const { return _path + "/" + relative; }
    // Writes bytes to a file under the folder, creating the folders on the way.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string _path;
};

std::string readFile(const std::string& path);
bool exists(const std::string& path);

}  // namespace fern_test
