#pragma once

#include <memory>
#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "widgets/bloc_screen_base.h"

class SongBloc;

// One album and its episodes. The screen owns the episode processor for as
// long as it lives; its page asks it for the album's episodes when it is
// made. The category is given when the album was opened from its
// category's list or a programme's archive, and absent from the search
// results and the album route.
class AlbumDetailScreen : public BlocScreenBase
{
    Q_OBJECT
public:
    explicit AlbumDetailScreen(
        Album album, std::optional<AlbumCategory> albumCategory = std::nullopt, QWidget *parent = nullptr);
    ~AlbumDetailScreen() override;

    const Album &album() const { return m_album; }
    const std::optional<AlbumCategory> &albumCategory() const { return m_albumCategory; }
    const std::shared_ptr<SongBloc> &bloc() const { return m_bloc; }

private:
    const Album m_album;
    const std::optional<AlbumCategory> m_albumCategory;
    std::shared_ptr<SongBloc> m_bloc;
};
