/*
 * Gives a test a uniquely named directory that lives as long as its object, with helpers to write,
 * read and probe files.
 */
#include "support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fern_test {
namespace {

// Returns 0 even when a removal fails, since any other value would end the walk and leave the
// remaining entries behind.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fern-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

// Walks depth first, so a folder is already empty when its own turn comes; links are removed, not
// followed.
TemporaryFolder::~TemporaryFolder() {
    ::nftw(_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TemporaryFolder::write(const std::string& relative, const std::string& bytes) const {
    std::string path = file(relative);
    // The search starts past the folder's own '/': "a/b/c.txt" makes a, then a/b.
    for (size_t slash = path.find('/', _path.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace fern_test
