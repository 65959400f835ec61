#pragma once

#include <QString>

namespace vernoa {

// Where the running Vernoa of one user and one program folder listens for a second start, and
// the lock file that makes exactly one start the running one.
struct InstanceLocation
{
    // A QLocalServer name: a socket path on Unix, a pipe name on Windows.
    QString serverName;
    QString lockFile;
};

// One location per user and program folder: two program folders run side by side, two starts
// from the same folder meet. On Unix both live in the user's private runtime folder
// (XDG_RUNTIME_DIR, mode 0700), so no other user can reach or block them.
InstanceLocation instanceLocation(const QString& programFolder);

} // namespace vernoa
