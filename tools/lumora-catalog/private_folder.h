#pragma once

#include <QString>

// Makes a folder and any missing parents, each readable by the owner only
// from the moment it exists. A folder that is already there keeps its mode:
// it may be shared (a state folder pointed at /tmp keeps its sticky bit).
bool makePrivateFolder(const QString &path);
