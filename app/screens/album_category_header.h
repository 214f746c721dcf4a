#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>
#include <QWidget>

#include "models/album_category.h"
#include "widgets/image_requests.h"

class ElidedLabel;
class QToolButton;

// The collapsing header of an album category's album list: 128 high at the
// top of the list, shrinking as the list scrolls up to a bar 56 high that
// stays. Its background is the category's picture covering it, blurred
// (sigma 10), under a black veil at half opacity and a dark shade from the
// top edge (0x60000000 fading out at 30 % of the height); a picture that
// cannot be loaded leaves the bar's own colour. The title, the category's
// name, sits large at the bottom left while expanded and moves up into the
// bar beside the back button as it collapses.
//
// The header carries the category name as its "heroTag", as the category
// tile's picture does.
class AlbumCategoryHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int expandedHeight = 128;
    static constexpr int collapsedHeight = 56;
    static constexpr qreal blurSigma = 10.0;
    static const QString backTip;

    explicit AlbumCategoryHeader(AlbumCategory albumCategory, QWidget *parent = nullptr);
    ~AlbumCategoryHeader() override;

    // The header's height when the list below has scrolled by offset.
    static int heightForOffset(int scrollOffset);

    const AlbumCategory &albumCategory() const { return m_albumCategory; }
    QString heroTag() const { return m_albumCategory.name; }
    QUrl imageUrl() const { return m_url; }
    // The picture as it arrived (null until then, and when it failed).
    QImage image() const { return m_image; }
    ElidedLabel *titleLabel() const { return m_title; }
    QToolButton *backButton() const { return m_back; }

Q_SIGNALS:
    // The picture arrived (or failed: then image() stays null).
    void imageSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Asks the cache when the header needs more pixels than it asked for.
    void ensureLoaded();
    void setImage(const QImage &image);
    // The blurred picture at the expanded size, remade when the width changes.
    const QImage &backdrop();
    void layoutTitle();
    void goBack();

    AlbumCategory m_albumCategory;
    QUrl m_url;
    QImage m_image;
    QImage m_backdrop;
    QSize m_requested;
    bool m_failed = false;
    ImageRequests m_requests;
    ElidedLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
};
