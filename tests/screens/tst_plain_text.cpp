// Names, descriptions and titles come from the catalogue. Qt would render a
// label or tooltip text that looks like markup as rich text, and an <img>
// in it would read a local file: every such text shows as written.

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include "models/album.h"
#include "models/artist.h"
#include "models/song.h"
#include "screens/artist_detail_header.h"
#include "screens/artist_item.h"
#include "widgets/elided_label.h"
#include "screens/song_html_text_page.h"
#include "search/items/search_album_card.h"

namespace {

enum class Kind { ElidedLabel, ProgrammeTile, SearchAlbumCard, ProgrammeHeader, TextPageTitle };

struct Built
{
    QWidget *root = nullptr;
    // The widget that carries the full text as its tooltip; none for a
    // widget that wraps instead of cutting.
    QWidget *tipped = nullptr;
};

Artist programme(const QString &name)
{
    Artist a;
    a.id = 7;
    a.sort = 1;
    a.name = name;
    a.oneword = name;
    a.shortName = QStringLiteral("p7");
    return a;
}

Built build(Kind kind, const QString &name, QWidget *parent)
{
    switch (kind) {
    case Kind::ElidedLabel: {
        auto *label = new ElidedLabel(parent);
        label->setFullText(name);
        return { label, label };
    }
    case Kind::ProgrammeTile: {
        auto *tile = new ArtistItem(programme(name), parent);
        return { tile, tile->findChild<QLabel *>(QStringLiteral("nameLabel")) };
    }
    case Kind::SearchAlbumCard: {
        auto *card = new SearchAlbumCard(parent);
        Album album;
        album.id = 3;
        album.name = name;
        card->bind(album);
        return { card, card };
    }
    case Kind::ProgrammeHeader: {
        auto *header = new ArtistDetailHeader(parent);
        header->setArtist(programme(name));
        return { header, header->findChild<QLabel *>(QStringLiteral("titleLabel")) };
    }
    case Kind::TextPageTitle: {
        Song song;
        song.id = 5;
        song.title = name;
        return { new SongHtmlTextPage(song, parent), nullptr };
    }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outsideTextShowsAsWritten_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("name");

        const QList<std::pair<const char *, Kind>> kinds { { "cut label", Kind::ElidedLabel },
            { "programme tile", Kind::ProgrammeTile }, { "search album card", Kind::SearchAlbumCard },
            { "programme header", Kind::ProgrammeHeader }, { "text page title", Kind::TextPageTitle } };
        const QList<std::pair<const char *, QString>> names { { "bold", QStringLiteral("<b>粗</b>") },
            { "picture", QStringLiteral("<img src=\"file:///etc/hosts\">") },
            { "ampersand", QStringLiteral("a & b < c") } };
        for (const auto &[kindName, kind] : kinds) {
            for (const auto &[nameName, name] : names)
                QTest::addRow("%s, %s", kindName, nameName) << kind << name;
        }
    }
    void outsideTextShowsAsWritten()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, name);
        // Long enough to be cut, so the whole text goes to the tooltip.
        const QString full = name + QStringLiteral(" 一个很长很长的节目名字").repeated(8);

        QWidget window;
        window.resize(260, 320);
        auto *layout = new QVBoxLayout(&window);
        const Built built = build(kind, full, &window);
        QVERIFY(built.root);
        layout->addWidget(built.root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Every label showing (part of) the text shows it as plain text.
        QList<QLabel *> labels = built.root->findChildren<QLabel *>();
        if (auto *self = qobject_cast<QLabel *>(built.root))
            labels << self;
        int showing = 0;
        for (const QLabel *label : std::as_const(labels)) {
            if (!label->text().trimmed().startsWith(name.left(3)))
                continue;
            ++showing;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
        QVERIFY(showing > 0);

        if (built.tipped)
            QTRY_COMPARE(built.tipped->toolTip(), Qt::convertFromPlainText(full));
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
