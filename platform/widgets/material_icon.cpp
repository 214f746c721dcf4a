/*
 * Draws Material Icons ligature names into two pixmaps per icon and memoises each icon by name,
 * colour and size for the life of the process. The font's family is resolved once and shared by
 * every call.
 */
#include "material_icon.h"

#include <QDebug>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {
const char *const kFontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
} // namespace

QString materialIconFamily()
{
    // Resolved on the first call only. When the font cannot be added, the empty family is kept and
    // the message prints just once.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontPath));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qDebug().noquote() << "icons: the Material Icons font is not installed at" << kFontPath;
            return QString();
        }
        return families.first();
    }();
    return family;
}

QIcon materialIcon(const QString &name, const QColor &color, int size)
{
    static QHash<QString, QIcon> cache;
    // The colour is keyed with its alpha, so tints that differ only in transparency get separate
    // icons.
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    QIcon icon;
    const QString family = materialIconFamily();
    // Two resolutions so the icon stays sharp on high-density screens.
    for (const int scale : { 1, 2 }) {
        // Size 24 gives 24×24 and 48×48 pixels; the pixel ratio lets both be drawn in the same
        // 24-unit logical rectangle.
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        // Without the font the pixmaps stay transparent but are still cached, so the icon keeps
        // its size.
        if (!family.isEmpty()) {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::TextAntialiasing);
            QFont font(family);
            font.setPixelSize(size);
            font.setStyleStrategy(QFont::PreferAntialias);
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
        }
        icon.addPixmap(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}
