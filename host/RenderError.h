// The renderer's one error path: whatever goes wrong is thrown as a
// RenderError, carried up to main, printed as "hushwarden-render: <message>"
// and turned into the exit status. Anything written so far is discarded by
// the destructors on the way up.
#pragma once

#include <stdexcept>
#include <string>

enum class ErrorKind {
    failure,  // files, the plug-in, the run itself: exit status 1
    usage,    // the command line: exit status 2
};

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message, ErrorKind kind = ErrorKind::failure)
        : std::runtime_error(message), errorKind(kind) {}

    ErrorKind kind() const { return errorKind; }
    int exitStatus() const { return errorKind == ErrorKind::usage ? 2 : 1; }

private:
    ErrorKind errorKind;
};

// A mistake on the command line.
inline RenderError usageError(const std::string& message) { return RenderError(message, ErrorKind::usage); }
