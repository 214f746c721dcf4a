#include "asset_list.h"

#include <string>

#include "bloc/asset_bundle.h"
#include "json/json_reader.h"

static_assert(AssetBundle::kReadAhead >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace asset_list {

simdjson::dom::element parseDocument(const QByteArray &text)
{
    // One per worker thread; it grows to the largest asset that thread has
    // parsed and is freed with the thread.
    thread_local simdjson::dom::parser parser;
    const bool inPlace = AssetBundle::hasReadAhead(text);
    simdjson::dom::element root;
    const auto error = parser.parse(text.constData(), std::size_t(text.size()), !inPlace).get(root);
    if (error)
        throw JsonFormatError(std::string("not valid JSON: ") + simdjson::error_message(error));
    return root;
}

} // namespace asset_list
