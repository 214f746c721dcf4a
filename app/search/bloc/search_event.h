#pragma once

#include <QString>

#include <variant>

// Events (SearchEvent): the field's whole text after an edit.
struct SearchTermChanged
{
    QString text;
};
using SearchEvent = std::variant<SearchTermChanged>;
