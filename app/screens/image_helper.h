#pragma once

#include <QString>

// The pictures the app ships for programmes that have no artwork of their own.
class ImageHelper
{
public:
    static constexpr int bannerCount = 9;

    // "assets/r" + n + ".jpeg" with n drawn uniformly from 0 to 8, anew on
    // every call.
    static QString randomAssetUrl();
    // The asset of banner n (0 to 8).
    static QString assetUrl(int n);
    // The resource an asset address names ("assets/r3.jpeg" is ":/assets/r3.jpeg").
    static QString resourcePath(const QString &assetUrl);
};
