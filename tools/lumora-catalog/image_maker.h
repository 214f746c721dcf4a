#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

// Cover pictures made on the fly: a colour taken from the name, a soft
// gradient, and the name's first character. Each is drawn once and kept.
class ImageMaker
{
public:
    QByteArray png(const QString &path, const QString &name);
    static QSize sizeFor(const QString &path);

private:
    QHash<QString, QByteArray> m_cache;
};
