#pragma once

#include <QByteArray>
#include <QString>

#include "catalog_index.h"

// The small HTML pages of the catalogue host. Every text that comes from a
// request or the catalogue is escaped; addresses are used only when they are
// http or https.
namespace HostPages {
QByteArray episodePage(const CatalogIndex::Page &page);
QByteArray appSharePage();
QByteArray episodeSharePage(const QString &name, const QString &author, const QString &poster, const QString &src);
QByteArray webPage(const QString &path);
QByteArray redirectPage(const QString &target);
// Text for an element's body or a quoted attribute.
QString escape(const QString &text);
} // namespace HostPages
