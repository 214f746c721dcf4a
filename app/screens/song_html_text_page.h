#pragma once

#include <QWidget>

#include "models/song.h"

class QTextBrowser;

// An episode's text (its `textContent`, HTML) on a page of its own, under a
// top bar with the episode's title and a back button. The text is rendered
// as it comes, selectable, and loads nothing: no image, style sheet or page
// from the network or from local files (only images written into the text
// itself as data: addresses, and the app's own resources), and links do
// not go anywhere.
class SongHtmlTextPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int textMargin = 24;
    // Line height, per cent of the font's.
    static constexpr int lineHeight = 160;
    static const QString backTip;

    explicit SongHtmlTextPage(const Song &song, QWidget *parent = nullptr);
    ~SongHtmlTextPage() override;

    const Song &song() const { return m_song; }

    // The title, else the programme and date, else the album title.
    static QString titleFor(const Song &song);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Short texts sit in the middle of the page, long ones scroll from the top.
    void centreText();

    Song m_song;
    QTextBrowser *m_text = nullptr;
};
