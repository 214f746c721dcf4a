#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

// An asset that is not in the bundle (or cannot be read).
class LUMORA_PLATFORM_CORE_EXPORT AssetError : public std::runtime_error
{
public:
    explicit AssetError(const std::string &what)
        : std::runtime_error(what)
    { }
};

// The text files shipped inside the app as resources, by key
// ("assets/bible_verse.json" is the resource ":/assets/bible_verse.json").
// Each asset is read once per run and then kept in memory, so a screen that
// parses the same asset again pays only for the parse. Safe to call from any
// thread.
//
// The kept bytes carry at least kReadAhead bytes of spare capacity after
// their end, so a parser that reads ahead in blocks can use them in place
// instead of copying them first (see hasReadAhead()).
class LUMORA_PLATFORM_CORE_EXPORT AssetBundle
{
public:
    static constexpr qsizetype kReadAhead = 64;

    // Throws AssetError when the asset is missing.
    static QByteArray load(const QString &key);
    // The same, as a task for callers that are coroutines.
    static QCoro::Task<QByteArray> loadString(QString key);

    // Whether bytes can be read kReadAhead past their end.
    static bool hasReadAhead(const QByteArray &bytes);

    // Forgets every kept asset (tests only).
    static void clearForTesting();
};
