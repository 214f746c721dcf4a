#pragma once

#include <QByteArray>
#include <QCache>
#include <QSize>
#include <QString>

// Cover pictures made on the fly: a colour taken from the name, a soft
// gradient, and the name's first character. Drawing one takes tens of
// milliseconds on the host's only thread, so pictures are kept, within a
// byte budget: the least recently served go first. The caller decides which
// paths deserve a picture at all.
class ImageMaker
{
public:
    static constexpr qsizetype kDefaultBudget = 8 * 1024 * 1024;

    explicit ImageMaker(qsizetype budgetBytes = kDefaultBudget);

    QByteArray png(const QString &path, const QString &name);
    static QSize sizeFor(const QString &path);

    qsizetype cachedBytes() const { return m_cache.totalCost(); }
    bool isCached(const QString &path) const { return m_cache.contains(path); }

private:
    QCache<QString, QByteArray> m_cache; // cost: bytes
};
