#include "private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool makePrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !makePrivateFolder(parent))
        return false;
    const QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QDir().mkdir(folder, ownerOnly)) {
        // Whatever the umask took away, the owner needs all three.
        QFile::setPermissions(folder, ownerOnly);
        return true;
    }
    // Another process starting on the same folder may have made it first.
    return QFileInfo(folder).isDir();
}
