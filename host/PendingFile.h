// An output file that appears under its name only once it is complete: it is
// written as a temporary file in the same folder and renamed at the end, so
// a failed or interrupted run leaves no half-written file behind.
#pragma once

#include <string>

class PendingFile {
public:
    // Creates the temporary file; throws when the folder cannot take it or
    // the name belongs to something other than a regular file. With an
    // expected size, the file system reserves the space up front (when it
    // can), which makes the writes that follow cheaper.
    explicit PendingFile(const std::string& path, long long expectedBytes = 0);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& path() const { return finalPath; }
    const std::string& temporaryPath() const { return temporary; }

    // Moves the finished file to its name, replacing any file there.
    void commit();

private:
    std::string finalPath;
    std::string temporary;
    bool committed = false;
};
