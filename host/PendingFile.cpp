/*
 * Output goes to a hidden temporary file beside the target, which commit renames over the target.
 * The constructor creates that file and closes it again; unless commit succeeds, the destructor
 * deletes it, so an earlier file at the target stays as it was.
 */
#include "host/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/RenderError.h"

PendingFile::PendingFile(const std::string& path, long long expectedBytes) : finalPath(path) {
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw RenderError("cannot write " + path + ": it exists and is not a regular file");

    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Same folder as the target, because rename cannot cross file systems.
    temporary = folder + "." + name + ".hwtmp-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        // Saved first, as later calls may change errno.
        int error = errno;
        temporary.clear();
        throw RenderError("cannot write " + path + ": " + std::strerror(error));
    }
    // mkstemp makes the file private; give it the permissions any new file
    // of this user gets.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (expectedBytes > 0)
        fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(expectedBytes));  // only a hint: failure changes nothing
    close(fd);
}

PendingFile::~PendingFile() {
    if (!committed && !temporary.empty())
        std::remove(temporary.c_str());
}

void PendingFile::commit() {
    if (std::rename(temporary.c_str(), finalPath.c_str()) != 0)
        throw RenderError("cannot write " + finalPath + ": " + std::strerror(errno));
    committed = true;
}
