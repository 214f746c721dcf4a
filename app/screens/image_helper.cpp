/*
 * Names the bundled banner assets, chosen at random or by number, and maps them to resource paths.
 */
#include "image_helper.h"

#include <QRandomGenerator>

QString ImageHelper::randomAssetUrl()
{
    return assetUrl(int(QRandomGenerator::global()->bounded(bannerCount)));
}

QString ImageHelper::assetUrl(int n)
{
    return QStringLiteral("assets/r%1.jpeg").arg(n);
}

QString ImageHelper::resourcePath(const QString &assetUrl)
{
    return QStringLiteral(":/") + assetUrl;
}
