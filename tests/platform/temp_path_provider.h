#pragma once

#include <QDir>
#include <QString>

#include "path_provider.h"

// The user's folders moved under one temporary folder, registered at the
// plug-in seam, so suites see (and clean) what lands there. The folders are
// not created: the code under test creates what it needs.
class TempPathProvider : public PathProvider
{
public:
    explicit TempPathProvider(const QString &root)
        : m_root(root)
    { }

    QString downloadsDirectory() const override { return m_root.filePath(QStringLiteral("downloads")); }
    QString cacheDirectory() const override { return m_root.filePath(QStringLiteral("cache")); }
    QString dataDirectory() const override { return m_root.filePath(QStringLiteral("data")); }

private:
    QDir m_root;
};
