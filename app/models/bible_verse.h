#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

// Book, chapter and verse are kept as the texts the file holds ("01" stays "01").
struct KESAPP3_CORE_EXPORT BibleVerse
{
    QString book;
    QString chapter;
    QString verse;
    QString con;                   // Chinese text
    std::optional<QString> conEsv; // English text

    static BibleVerse fromJson(simdjson::dom::element el);

    bool operator==(const BibleVerse &) const = default;
};
