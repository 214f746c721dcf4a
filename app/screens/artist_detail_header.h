#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

#include "models/artist.h"
#include "widgets/image_requests.h"

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QToolButton;
class SharePopupMenuAndroid;

// The collapsing header of a programme: 128 high when expanded, down to a
// 56-high bar. Behind it the programme's artwork, or one of the app's
// banners when it has none, blurred, under a black veil and a dark shade
// from the top; on it the title and, along the bottom edge, the sort,
// share and contact buttons at the right and the "专辑" chip at the left.
//
// Without a programme it is a plain 56-high bar with nothing on it but the
// back control, which shows only when the page can go back.
class ArtistDetailHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int expandedHeight = 128;
    static constexpr int collapsedHeight = 56;
    static constexpr int collapseRange = expandedHeight - collapsedHeight;
    static constexpr qreal blurSigma = 10.0;
    static constexpr qreal veilOpacity = 0.3;
    static const QString sortTip;
    static const QString shareTip;
    static const QString contactTip;
    static const QString pastLabel;
    static const QString backTip;

    explicit ArtistDetailHeader(QWidget *parent = nullptr);
    ~ArtistDetailHeader() override;

    // Builds the header for a programme (a programme without artwork gets a
    // banner drawn anew each time), or the plain bar for none.
    void setArtist(std::optional<Artist> artist);
    const std::optional<Artist> &artist() const { return m_artist; }
    bool isPlain() const { return !m_artist.has_value(); }

    // How far the header has shrunk, 0 (expanded) to collapseRange; the
    // plain bar ignores it.
    void setCollapse(int px);
    int collapse() const { return m_collapse; }

    void setBackVisible(bool visible);

    // The picture behind the header: "https://" + image host + "/" +
    // artMedium, or a banner asset "assets/rN.jpeg"; empty on the plain bar.
    QString backgroundSource() const { return m_source; }
    // The decoded picture; null while it loads, when it failed, on the plain bar.
    QImage backgroundImage() const { return m_image; }
    QString titleText() const { return m_titleText; }

    QToolButton *sortButton() const { return m_sort; }
    SharePopupMenuAndroid *shareButton() const { return m_share; }
    QToolButton *contactButton() const { return m_contact; }
    QPushButton *pastChip() const { return m_past; }

Q_SIGNALS:
    void backRequested();
    void sortRequested();
    void contactRequested();
    void pastRequested();
    void backgroundChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutChildren();
    void updateHeight();
    void ensureLoaded();
    void setImage(const QImage &image);
    // The picture cut to cover the expanded header, blurred; kept per size.
    const QPixmap &backdrop();

    std::optional<Artist> m_artist;
    int m_collapse = 0;
    QString m_source;
    QImage m_image;
    QPixmap m_backdrop;
    // Restarted with every new picture: answers for an older one are dropped.
    ImageRequests m_requests;
    bool m_requested = false;

    QString m_titleText;
    QLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_sort = nullptr;
    SharePopupMenuAndroid *m_share = nullptr;
    QToolButton *m_contact = nullptr;
    QPushButton *m_past = nullptr;
    QGraphicsOpacityEffect *m_pastFade = nullptr;
};
