/*
 * Lists the machine's mounts as Volume entries: isUserVolume drops pseudo file systems, system
 * places and bind-mounted single files, a root mounted twice is kept once, and the list is sorted
 * by root path. isReady probes one root at the moment of the call. The free volumeOf maps a path
 * to the longest root in a given list, so it works on what volumes() returned.
 */
#include "Volumes.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace vernoa {

namespace {
bool isNetworkType(const QString& type)
{
    static const QStringList kNetwork = {"nfs",   "nfs4",       "cifs",  "smb3",
                                         "smbfs", "fuse.sshfs", "9p",    "afs",
                                         "ceph",  "glusterfs",  "davfs", "fuse.rclone"};
    return kNetwork.contains(type);
}

bool underAny(const QString& root, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) {
        // A prefix matches only at a path boundary: "/sys" holds "/sys/kernel" but not "/system".
        return root == p || root.startsWith(p + QLatin1Char('/'));
    });
}
} // namespace

bool SystemVolumes::isUserVolume(const QString& type, const QString& root)
{
    static const QStringList kPseudoTypes = {
        "proc",        "sysfs",      "devtmpfs",    "devpts",   "tmpfs",
        "cgroup",      "cgroup2",    "securityfs",  "pstore",   "bpf",
        "debugfs",     "tracefs",    "configfs",    "fusectl",  "mqueue",
        "hugetlbfs",   "autofs",     "binfmt_misc", "squashfs", "nsfs",
        "efivarfs",    "rpc_pipefs", "overlay",     "ramfs",    "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "selinuxfs",   "nfsd"};
    // The root file system is always a volume, whatever it is made of (containers use overlay).
    if (root == QLatin1String("/"))
        return true;
    if (kPseudoTypes.contains(type))
        return false;
    // System places that are not where anyone keeps pictures.
    static const QStringList kSystemPlaces = {"/proc",     "/sys",      "/dev",
                                              "/run/user", "/snap",     "/boot",
                                              "/var/lib",  "/var/snap", "/run/lock"};
    if (underAny(root, kSystemPlaces))
        return false;
    // Single files bind-mounted into containers (/etc/hosts and friends).
    if (!QFileInfo(root).isDir())
        return false;
    return true;
}

QList<Volume> SystemVolumes::volumes() const
{
    QList<Volume> out;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(info.rootPath());
        const QString type = QString::fromLatin1(info.fileSystemType());
        if (!isUserVolume(type, root))
            continue;
        // A root mounted more than once, as with stacked or bind mounts, is listed once, from its
        // first mount in QStorageInfo's order.
        if (std::any_of(out.begin(), out.end(),
                        [&](const Volume& v) { return v.rootPath == root; }))
            continue;
        Volume v;
        v.rootPath = root;
        v.network = isNetworkType(type);
        v.removable = root.startsWith(QLatin1String("/media/")) ||
                      root.startsWith(QLatin1String("/run/media/"));
        const QString name = info.displayName();
        // A name such as "USB" at "/media/me/USB" gives "USB (/media/me/USB)". An empty name, or
        // one equal to the root, shows the root alone with native separators.
        v.label = (name.isEmpty() || name == root) ? QDir::toNativeSeparators(root)
                                                   : QStringLiteral("%1 (%2)").arg(name, root);
        out << v;
    }
    std::sort(out.begin(), out.end(),
              [](const Volume& a, const Volume& b) { return a.rootPath < b.rootPath; });
    return out;
}

bool SystemVolumes::isReady(const QString& rootPath) const
{
    const QStorageInfo info(rootPath);
    // All three must hold. The last catches a mount that is valid and ready but whose root cannot
    // be listed.
    return info.isValid() && info.isReady() && QDir(rootPath).isReadable();
}

QString volumeOf(const QList<Volume>& volumes, const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (const Volume& v : volumes) {
        const QString& root = v.rootPath;
        // "/" holds every path. Any other root must match the whole cleaned path, or prefix it
        // followed by '/', so "/home" holds "/home/a" but not "/homes". For "/media/me/USB/pics"
        // with roots "/" and "/media/me/USB", the longer root wins. The result is empty when no
        // root holds the path.
        const bool holds = clean == root || root == QLatin1String("/") ||
                           clean.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + '/');
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace vernoa
