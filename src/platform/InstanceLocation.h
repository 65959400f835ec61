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
    // Why there is no safe place for the two (empty when there is one): every folder that
    // could hold them belongs to another user or is open to others, or the socket's path is
    // longer than the system takes.
    QString error;

    bool isUsable() const { return error.isEmpty(); }
};

// One location per user and program folder: two program folders run side by side, two starts
// from the same folder meet. On Unix both live in a folder that only this user can enter: the
// private runtime folder (XDG_RUNTIME_DIR) when there is one, else a folder of the user's own
// in the temporary folder, made by this user with mode 0700. A folder that another user made
// or may write to is never used, so no other user can listen in on the commands or block the
// start.
InstanceLocation instanceLocation(const QString& programFolder);
// The same with the runtime folder (empty when there is none) and the temporary folder given.
InstanceLocation instanceLocation(const QString& programFolder, const QString& runtimeFolder,
                                  const QString& tempFolder);

// Whether `path` exists but is not a file of this user's own (a symbolic link counts as not
// its own: what is found where the instance files live is never followed). Always false on
// Windows, where the pipe and the user's temporary folder are the user's alone.
bool isForeignFile(const QString& path);

} // namespace vernoa
