#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include "image_requests.h"
#include "platform_export.h"

class QPainterPath;

// An image from the network in a shape of the subclass's choosing, loaded
// through the registered network image cache at the widget's own size once
// the widget is shown. Until it arrives the shape is filled with a neutral
// colour of the palette (Midlight); when it fails the place stays blank.
// The image fills the shape, cut to its aspect ratio (centred), with
// smooth edges.
class LUMORA_PLATFORM_EXPORT NetworkImageWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Status {
        Empty, // no address: nothing is drawn
        Loading,
        Loaded,
        Failed // blank place
    };
    Q_ENUM(Status)

    explicit NetworkImageWidget(QWidget *parent = nullptr);

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    Status status() const { return m_status; }
    // The decoded image shown, or null.
    QImage image() const { return m_image; }

Q_SIGNALS:
    void statusChanged(NetworkImageWidget::Status status);

protected:
    // The shape the image fills, within rect (widget coordinates).
    virtual QPainterPath outline(const QRectF &rect) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Asks the cache when the widget needs more pixels than it asked for.
    void ensureLoaded();
    void showResult(const QImage &image);
    void setStatus(Status status);
    QSize pixelSize() const;
    QImage shaped() const;

    QUrl m_url;
    Status m_status = Status::Empty;
    QImage m_image;
    // m_image cut to the shape at the current size; rebuilt when stale.
    QImage m_shaped;
    // The largest size asked for the current address.
    QSize m_requested;
    // Restarted with every new address: answers for an older one are dropped.
    ImageRequests m_requests;
};
