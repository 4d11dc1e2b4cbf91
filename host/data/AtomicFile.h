#pragma once

#include <string>

namespace host {

// Replaces the file at path with the bytes so that a reader, or the file after a crash, holds either
// the whole old content or the whole new one: a temporary file beside it is written, flushed to disk
// and renamed over the path. False (with a log line) when any step fails; the old file is then kept.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);

// Deletes the temporary files that writeFileAtomically left beside path when the process died before
// renaming them (named path + ".fern-partial-" + six letters or digits). Only for a file no other
// process writes: a temporary being written at this moment would go too. Answers how many were deleted.
// Files named path + "." + six letters or digits (the temporaries of earlier versions) are left alone:
// nothing tells one of them from a user's "prefs.plist.backup".
int removeStaleTemporaries(const std::string& path);

// The whole file; false when it cannot be opened or read, or is no regular file (as readFileWithin).
bool readWholeFile(const std::string& path, std::string& contents);

// What readFileWithin found.
enum class FileRead {
    Whole,     // contents holds the whole file
    Missing,   // nothing is at the path
    TooLarge,  // the file holds more than the bound
    Failed,    // it could not be opened or read, or is no regular file; errno tells why
};

// The whole file when it holds at most maxSize bytes; contents is left empty otherwise. A file that says
// it is larger is not read at all, and the rest is read piece by piece as it comes, never sized from what
// the file says, so no more than about maxSize bytes are ever held, whatever lies at the path. Anything
// but a regular file (a FIFO, a socket, a device, a folder) is refused at once, with a log line, and left
// as it is: errno is then EISDIR for a folder and EINVAL for the others.
FileRead readFileWithin(const std::string& path, size_t maxSize, std::string& contents);

}  // namespace host
