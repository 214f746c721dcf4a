#include "app_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

QString AppLibrary::defaultPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libApp.so"));
}

QString AppLibrary::resolvePath()
{
    const QString overridePath = qEnvironmentVariable(kAppLibraryOverrideVariable);
    if (overridePath.isEmpty())
        return defaultPath();
    // Never silent: whoever reads the log sees that another library ran.
    std::fprintf(stderr, "Lumora: loading App from %s (set by %s)\n", qPrintable(overridePath),
        kAppLibraryOverrideVariable);
    return overridePath;
}

AppLibrary::LoadResult AppLibrary::load(const QString &path)
{
    LoadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("App library not found at %1").arg(path);
        return result;
    }
    if (!info.isFile()) {
        result.error = QStringLiteral("App library path %1 is not a file").arg(path);
        return result;
    }

    QLibrary library(info.absoluteFilePath());
    // Resolve every symbol now: a library with unresolved symbols fails here
    // with a message instead of aborting on its first call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        result.error = QStringLiteral("%1 is not a loadable library: %2").arg(path, library.errorString());
        return result;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        // Left loaded: its static initialisers have run, and unmapping it
        // could leave dangling exit handlers behind.
        result.error = QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(kAppEntrySymbol));
        return result;
    }
    result.entry = entry;
    return result;
}
