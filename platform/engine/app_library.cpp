#include "app_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

// The library folder as seen from the program's folder, as the install
// rules lay them out: "../lib", or "../lib/<multiarch>" under /usr.
#ifndef LUMORA_LIBDIR_FROM_BINDIR
#define LUMORA_LIBDIR_FROM_BINDIR "../lib"
#endif

QString AppLibrary::defaultPath()
{
    const QString bin = QCoreApplication::applicationDirPath();
    // The installed layout first; the build tree always keeps lib/ next to bin/.
    const QString installed
        = QDir::cleanPath(bin + QStringLiteral("/" LUMORA_LIBDIR_FROM_BINDIR "/libApp.so"));
    const QString buildTree = QDir::cleanPath(bin + QStringLiteral("/../lib/libApp.so"));
    if (!QFileInfo::exists(installed) && QFileInfo::exists(buildTree))
        return buildTree;
    // When neither exists, the message names where an install puts it.
    return installed;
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
