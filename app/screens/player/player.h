#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "audio_player.h"

class AbpMarkBloc;
class QLabel;
class QSlider;
class QToolButton;
class SongModel;
class Spinner;

// The control strip at the bottom of the player screen: progress slider,
// elapsed time and length, previous / play-pause / next. While it exists
// it copies the audio player's state and position into the play queue.
//
// Its subscriptions use the strip as context, so a strip that is gone
// neither runs a handler nor touches the model.
class Player : public QWidget
{
    Q_OBJECT
public:
    using Duration = std::chrono::milliseconds;
    using PlayerState = AudioPlayer::PlayerState;

    static constexpr int sliderSteps = 1000;

    // The usage-mark processor comes from the enclosing scope; abpMarkBloc
    // is used only where no scope provides one.
    Player(std::shared_ptr<SongModel> songModel, bool autoPlay, QWidget *parent = nullptr,
        std::shared_ptr<AbpMarkBloc> abpMarkBloc = {});
    ~Player() override;

    static QString _formatDuration(std::optional<Duration> d);
    // 0..1 from whole seconds; 0 while a time is unknown, under a second,
    // or at or past the end.
    static double sliderValue(std::optional<Duration> position, std::optional<Duration> duration);

    bool autoPlay() const { return m_autoPlay; }
    std::optional<Duration> position() const { return m_position; }
    std::optional<Duration> duration() const { return m_duration; }
    bool isSeeking() const { return m_isSeeking; }
    std::optional<PlayerState> playerState() const { return m_playerState; }

    void previous();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    // Seeks by delta from the shown position, kept within 0..length, the
    // way a move of the handle does; nothing while the length is unknown or
    // the handle is held.
    void seekBy(Duration delta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initAudioPlayer(SongModel &model);
    void _controllers();
    // Everything the strip shows follows its state and the model; also
    // where a raised playNow starts the current entry.
    void rebuild();
    void setState(const std::function<void()> &change);
    void startCurrent();
    void onSliderMoved(int value);
    // A move of the handle that is not a drag: a click on the track, the
    // wheel or a key. It seeks at once to where the handle ended.
    void onSliderValueChanged(int value);
    // Seeks to target, holding off position events until done; without a
    // target the handle returns to the player's position.
    QCoro::Task<> seekTo(std::optional<Duration> target);
    std::optional<Duration> positionAt(double v) const;

    std::optional<Duration> m_duration;
    std::optional<Duration> m_position;
    std::shared_ptr<SongModel> m_songData;
    bool m_isSeeking = false;
    QPointer<AudioPlayer> m_audioPlayer;
    std::optional<PlayerState> m_playerState;

    bool m_autoPlay = false;
    // One start per raise of playNow: further rebuilds while it stays
    // raised would start the same entry again and mark it twice.
    bool m_playNowHandled = false;
    // Set while rebuild moves the handle to the player's position, so that
    // move is not taken for the user's.
    bool m_showingPosition = false;
    // A button is held on the slider: a click on the track moves the handle
    // before the slider counts as down, and that move is the drag's.
    bool m_pointerDown = false;
    // Only the latest seek (or a drag begun after it) ends the hold on
    // position events; an earlier seek finishing must not end a later one.
    quint64 m_seekTicket = 0;

    QSlider *m_slider = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_playPauseButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    // Over the play/pause button while the current entry loads or stalls.
    Spinner *m_loadingSpinner = nullptr;
    // Whether the play/pause button shows the pause icon (unset before the
    // first build).
    std::optional<bool> m_showsPause;
    std::optional<bool> m_showsLoading;
};
