/*
 * Loads the bundled album category asset, then parses it on a worker thread through
 * parseAlbumCategory.
 */
#include "album_category_data_provider.h"

#include "bloc/asset_bundle.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"

QList<AlbumCategory> parseAlbumCategory(const QByteArray &text)
{
    return asset_list::parse<AlbumCategory>(
        text, [](simdjson::dom::element el) { return AlbumCategory::fromJson(el); });
}

QCoro::Task<QList<AlbumCategory>> AlbumCategoryDataProvider::fetchAlbumCategories()
{
    const QByteArray text = co_await AssetBundle::loadString(QStringLiteral("assets/albumCategory.json"));
    // The text is read on the calling side first; only the parse runs in the background.
    co_return co_await runInBackground(&parseAlbumCategory, text);
}
