// The look-ahead setting in a per-user file (see core/SettingsFile.h).
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/LookAhead.h"
#include "core/SettingsFile.h"

namespace {

// Keeps the look-ahead time as one line of text in a file of the user's and reads it back. Both
// directions work out the path first and pass it to the file functions, which treat an empty path
// as failure. Reading loads the whole file into a bounded stack buffer and lets the text parser
// pick out the number. Writing fills a temporary file beside the target and renames it into place.
// Nothing is remembered between calls.
constexpr std::size_t kMaxSettingsBytes = 4096;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// With ten digits at most the sum stays below 10^10 and cannot overflow 64 bits; 4294967296 passes
// the length test and fails at the range test. A sign, an inner space or an eleventh digit, even a
// leading zero, is refused, and value then stays as it was.
bool parseDecimal(std::string_view digits, std::uint32_t& value) {
    if (digits.empty() || digits.size() > 10)
        return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + std::uint64_t(c - '0');
    }
    if (v > UINT32_MAX)
        return false;
    value = std::uint32_t(v);
    return true;
}

// Creates each missing folder of path's parent, private to the user.
bool makeParentFolders(const std::string& path) {
    // The search starts at 1 to pass over the root slash: /a/b/settings.ini makes /a, then /a/b,
    // and leaves the last part alone.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

std::string lookAheadSettingsPath() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            // The account record stands in when HOME is unset or relative, and its folder must
            // pass the same test below.
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    return base + "/TavroPlugIns/Hushwarden/settings.ini";
}

bool parseLookAheadSettings(std::string_view text, std::uint32_t& lookAheadMs) {
    constexpr std::string_view key = "lookAhead";
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trim(line.substr(0, equals)) != key)
            continue;
        // The first line with the key decides, even when its number is malformed; later lines are
        // not tried.
        return parseDecimal(trim(line.substr(equals + 1)), lookAheadMs);
    }
    return false;
}

bool readLookAheadFile(const std::string& path, std::uint32_t& lookAheadMs) {
    if (path.empty())
        return false;
    // Without blocking: a FIFO or a device at the path must not hold up the
    // instance that reads it. Only a regular file is a settings file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    // Asks the open descriptor, not the path, so the answer holds for the very file that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > off_t(kMaxSettingsBytes)) {
        ::close(fd);
        return false;
    }
    // The extra byte shows when a file has grown past the limit since the size test; it is then
    // refused, not cut.
    char buffer[kMaxSettingsBytes + 1];
    std::size_t length = 0;
    bool ok = true;
    while (length < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + length, sizeof buffer - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        length += std::size_t(n);
    }
    ::close(fd);
    if (!ok || length > kMaxSettingsBytes)
        return false;
    return parseLookAheadSettings(std::string_view(buffer, length), lookAheadMs);
}

bool writeLookAheadFile(const std::string& path, std::uint32_t lookAheadMs) {
    if (path.empty() || !makeParentFolders(path))
        return false;
    char text[32];
    int length = std::snprintf(text, sizeof text, "lookAhead=%u\n", unsigned(lookAheadMs));
    // A unique temporary name, so that writers in several threads or
    // processes never share one; the rename replaces the file in one step.
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text, std::size_t(length)) == length;
    // The close stands first so that it runs even after a failed write, and its own error counts
    // as failure too.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

bool readLookAheadSetting(std::uint32_t& lookAheadMs) {
    return readLookAheadFile(lookAheadSettingsPath(), lookAheadMs);
}

void storeLookAheadSetting(std::uint32_t lookAheadMs) { writeLookAheadFile(lookAheadSettingsPath(), lookAheadMs); }
