// lumora-player-preview: the control strip on its own, for trying playback
// by hand. Plays the given audio files (paths or URLs) as one queue, from
// the first, through the real audio player plug-in.
//
//   lumora-player-preview [--quit-after SECONDS] FILE...
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "models/song.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/audio/qt_audio_player_plugin.h"
#include "screens/player/player.h"
#include "widgets/theme.h"

// Builds a play queue from the command line, one Song per argument with ids counting up from 1,
// and hands it to the model starting at index 0. The Qt audio plug-in is registered under
// "AudioPlayerPlugin" before the model sets up its audio player. A window shows the current song's
// title above the Player strip, and the title is refreshed on every model change. An optional
// timer ends the event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora-player-preview"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays audio files through the control strip."));
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after"),
        QStringLiteral("Quit after this many seconds."), QStringLiteral("seconds"));
    parser.addOption(quitAfter);
    parser.addPositionalArgument(
        QStringLiteral("files"), QStringLiteral("Audio files or URLs, played in order."));
    parser.process(app);

    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty()) {
        // showHelp exits the process with status 2, so an empty queue never reaches the model.
        parser.showHelp(2);
    }

    QList<Song> songs;
    qint64 id = 1;
    for (const QString &input : inputs) {
        Song song;
        song.id = id++;
        // Relative paths resolve against the working directory, and AssumeLocalFile makes a bare
        // "song.mp3" a file URL rather than a host name.
        const QUrl url = QUrl::fromUserInput(input, QDir::currentPath(), QUrl::AssumeLocalFile);
        if (!url.isValid()) {
            qCritical("not a file or address: %s", qPrintable(input));
            return 2;
        }
        // A local file loses its directory and last suffix, so "/music/a.live.mp3" gives "a.live";
        // a remote URL keeps its last path segment, suffix included.
        song.title = url.isLocalFile() ? QFileInfo(url.toLocalFile()).completeBaseName() : url.fileName();
        song.path = url.toString();
        songs.append(song);
    }

    Theme::apply(Theme::dark());
    PluginRegistry::instance().registerPlugin(
        QStringLiteral("AudioPlayerPlugin"), std::make_unique<QtAudioPlayerPlugin>());

    auto model = std::make_shared<SongModel>();
    model->initAudioPlayer();
    model->setSongs(songs);
    model->setCurrentIndex(0);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumora player preview"));
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLabel(&window);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Theme::font(20));
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addStretch(1);
    // No usage-mark processor: trying files by hand counts no plays.
    auto *strip = new Player(model, true, &window);
    layout->addWidget(strip);

    // A missing current song or a song with no title shows as an empty label.
    const auto showTitle = [&] {
        const auto song = model->currentSong();
        title->setText(song ? song->title.value_or(QString()) : QString());
    };
    QObject::connect(model.get(), &SongModel::changed, &window, showTitle);
    showTitle();

    window.resize(480, 320);
    window.show();

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const double seconds = parser.value(quitAfter).toDouble(&ok);
        // A value that is not a number, or is negative, exits with status 2 before the event loop
        // starts.
        if (!ok || seconds < 0) {
            qCritical("--quit-after needs a number of seconds");
            return 2;
        }
        // Seconds become milliseconds, so "1.5" quits after 1500 ms.
        QTimer::singleShot(int(seconds * 1000), &app, &QApplication::quit);
    }
    return app.exec();
}
