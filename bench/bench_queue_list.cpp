// First paint of the playback screens over long queues, offscreen: the
// queue list over 1,000 and 10,000 entries (album rows and programme rows,
// opened at an entry two thirds down, so the scroll to it is included) and
// the player screen over a queue of 1,000. Each iteration makes the screen,
// shows it, lets it settle once and grabs it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <functional>
#include <memory>

#include "audio_player.h"
#include "page/player_page.h"
#include "page/playing_now_list.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/theme.h"

namespace {

const QSize kWindow(420, 760);

// The audio seam: nothing plays while screens are drawn.
class SilentAudioPlayer : public AudioPlayer
{
public:
    using AudioPlayer::AudioPlayer;
    QCoro::Task<> setAudioContext() override { co_return; }
    QCoro::Task<> setSourceUrl(const QString &) override { co_return; }
    QCoro::Task<> play(const QString &) override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> resume() override { co_return; }
    QCoro::Task<> seek(std::chrono::milliseconds) override { co_return; }
};

class SilentAudioPlayerPlugin : public AudioPlayerPlugin
{
public:
    using AudioPlayerPlugin::AudioPlayerPlugin;
    AudioPlayer *createPlayer(QObject *parent) override { return new SilentAudioPlayer(parent); }
};

std::shared_ptr<SongModel> &queue()
{
    static std::shared_ptr<SongModel> model;
    return model;
}

QList<Song> episodes(int n)
{
    QList<Song> songs;
    songs.reserve(n);
    for (int i = 0; i < n; ++i) {
        Song s;
        s.id = i + 1;
        s.title = QStringLiteral("第 %1 集：因信称义").arg(i + 1);
        s.artistId = 5;
        s.artistName = QStringLiteral("真道讲台");
        s.time = QStringLiteral("2024%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        s.path = QStringLiteral("https://media.test/audio/ep%1.mp3").arg(i + 1);
        songs << s;
    }
    return songs;
}

void fill(int n, bool programme)
{
    SongModel &model = *queue();
    model.setSongs(episodes(n));
    model.setCurrentIndex(n * 2 / 3);
    if (programme) {
        Artist a;
        a.id = 5;
        a.name = QStringLiteral("真道讲台");
        a.shortName = QStringLiteral("zdjt");
        model.setCurrentArtist(a);
    } else {
        Album a;
        a.id = 30;
        a.name = QStringLiteral("恩典之路");
        model.setCurrentAlbum(a);
    }
}

template <typename Page> void firstPaint(benchmark::State &state, const std::function<Page *()> &make)
{
    for (auto _ : state) {
        std::unique_ptr<Page> page(make());
        page->resize(kWindow);
        page->show();
        // Once round the event loop: the layout and the list's scroll to
        // the current entry.
        QCoreApplication::processEvents();
        const QPixmap shot = page->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

void BM_QueueListFirstPaint(benchmark::State &state)
{
    fill(int(state.range(0)), state.range(1) != 0);
    firstPaint<PlayingNowListPage>(state, [] { return new PlayingNowListPage; });
    state.SetLabel(state.range(1) ? "programme rows" : "album rows");
}
BENCHMARK(BM_QueueListFirstPaint)->ArgsProduct({ { 1000, 10000 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

void BM_PlayPageFirstPaint(benchmark::State &state)
{
    fill(int(state.range(0)), true);
    firstPaint<PlayPage>(state, [] { return new PlayPage(false); });
}
BENCHMARK(BM_PlayPageFirstPaint)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Screens are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(Theme::dark());
    // The screens log what the bench leaves out (image cache, usage marks)
    // on every iteration; those lines would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });

    PluginRegistry::instance().registerPlugin(
        QStringLiteral("AudioPlayerPlugin"), std::make_unique<SilentAudioPlayerPlugin>());
    Scope root;
    queue() = std::make_shared<SongModel>();
    queue()->initAudioPlayer();
    root.provideValue<SongModel>(queue());
    Scope::setRoot(&root);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Scope::setRoot(nullptr);
    root.end();
    queue().reset();
    PluginRegistry::instance().clear();
    return 0;
}
