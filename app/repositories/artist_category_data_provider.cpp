#include "artist_category_data_provider.h"

#include "config/global_cdn_config.h"
#include "repositories/catalogue_cache.h"
#include "repositories/remote_list.h"

namespace {

ArtistCategory builtIn(qint64 id, const QString &name)
{
    ArtistCategory c;
    c.id = id;
    c.sort = 0;
    c.name = name;
    return c;
}

} // namespace

QList<ArtistCategory> builtInArtistCategories()
{
    return { builtIn(0, QStringLiteral("当日节目")), builtIn(99, QStringLiteral("每日更新")) };
}

QCoro::Task<QList<ArtistCategory>> ArtistCategoryDataProvider::fetchArtistCategoriesOnline()
{
    if (!cachedArtistCategories().isEmpty())
        // A copy: co_return of a non-const lvalue moves from it (QCoro's
        // forwarding return_value), which would empty the cache.
        co_return QList<ArtistCategory>(cachedArtistCategories());
    QList<ArtistCategory> result = builtInArtistCategories();
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(
        GlobalCdnConfig::settings().albumJson, QStringLiteral("/artistCategory.json"));
    const HttpBody body = co_await std::move(request);
    const auto remote = remote_list::parseAnswer<ArtistCategory>(
        body, [](simdjson::dom::element el) { return ArtistCategory::fromJson(el); });
    if (!remote)
        co_return result;
    result.append(*remote);
    cachedArtistCategories() = result;
    co_return result;
}
