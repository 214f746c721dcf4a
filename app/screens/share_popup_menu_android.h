#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include <memory>
#include <optional>

#include "models/song.h"

class AbpMarkBloc;

// The share button of the album, programme, episode and player screens. A
// press shares at once: either a ready link (isShareUrl) or the share page
// of an episode built from the fields below.
class SharePopupMenuAndroid : public QToolButton
{
    Q_OBJECT
public:
    explicit SharePopupMenuAndroid(QWidget *parent = nullptr);
    ~SharePopupMenuAndroid() override;

    // First line of the share text and subject; page parameter "author".
    void setAuthor(std::optional<QString> author) { m_author = std::move(author); }
    const std::optional<QString> &author() const { return m_author; }
    // Second line of the share text; page parameter "name".
    void setName(QString name) { m_name = std::move(name); }
    const QString &name() const { return m_name; }
    void setSrc(std::optional<QString> src) { m_src = std::move(src); }
    const std::optional<QString> &src() const { return m_src; }
    void setPoster(std::optional<QString> poster) { m_poster = std::move(poster); }
    const std::optional<QString> &poster() const { return m_poster; }
    // With an episode the share counts as an episode share (usage mark, id).
    void setSong(std::optional<Song> song) { m_song = std::move(song); }
    const std::optional<Song> &song() const { return m_song; }
    void setIsShareUrl(bool isShareUrl) { m_isShareUrl = isShareUrl; }
    bool isShareUrl() const { return m_isShareUrl; }
    void setShareUrl(QString shareUrl) { m_shareUrl = std::move(shareUrl); }
    const QString &shareUrl() const { return m_shareUrl; }
    void setIconColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }

    // Where marks go instead of the processor the enclosing scopes provide
    // (a button used outside the app's scopes).
    void setMarkBloc(std::shared_ptr<AbpMarkBloc> bloc) { m_markBloc = std::move(bloc); }

    // Starts the share; does not wait for it.
    void showMenuSelection();

private:
    void markShared();
    QRect anchorRect() const;

    std::optional<QString> m_author;
    QString m_name;
    std::optional<QString> m_src;
    std::optional<QString> m_poster;
    std::optional<Song> m_song;
    bool m_isShareUrl = false;
    QString m_shareUrl;
    QColor m_iconColor = Qt::white;
    std::shared_ptr<AbpMarkBloc> m_markBloc;
};
