// The programme grid offscreen over 60 programmes (a large category) and
// 10,000: first paint at the desktop window's width, and a scroll from the
// top to the bottom in steps of one tile row, each step painted. Images
// come from a cache that never answers, so the figures are the tiles' own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <memory>

#include "models/artist.h"
#include "network_image_cache.h"
#include "plugin_registry.h"
#include "scope/scope.h"
#include "screens/artist_grid.h"
#include "widgets/theme.h"

namespace {

const QSize kWindow(1100, 760);

// The image seam: no picture ever arrives, so nothing is fetched or decoded.
class SilentImageCache : public NetworkImageCache
{
public:
    using NetworkImageCache::NetworkImageCache;
    QImage cachedImage(const QUrl &, QSize) const override { return QImage(); }
    QCoro::Task<QImage> loadImage(QUrl, QSize) override { co_return QImage(); }
};

QList<Artist> programmes(int n)
{
    QList<Artist> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        Artist a;
        a.id = i + 1;
        a.name = QStringLiteral("晨曦灵修 %1").arg(i + 1);
        a.shortName = QStringLiteral("cx%1").arg(i + 1);
        a.oneword = QStringLiteral("每日清晨与你一同读经祷告");
        list << a;
    }
    return list;
}

void BM_GridFirstPaint(benchmark::State &state)
{
    const QList<Artist> list = programmes(int(state.range(0)));
    for (auto _ : state) {
        auto grid = std::make_unique<ArtistGrid>();
        grid->resize(kWindow);
        grid->setArtists(list);
        grid->show();
        QCoreApplication::processEvents();
        const QPixmap shot = grid->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_GridFirstPaint)->Arg(60)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridScrollThrough(benchmark::State &state)
{
    auto grid = std::make_unique<ArtistGrid>();
    grid->resize(kWindow);
    grid->setArtists(programmes(int(state.range(0))));
    grid->show();
    QCoreApplication::processEvents();
    QScrollBar *bar = grid->verticalScrollBar();
    const int step = std::max(1, grid->cellExtent());
    for (auto _ : state) {
        for (int y = 0; y <= bar->maximum(); y += step) {
            bar->setValue(y);
            const QPixmap shot = grid->viewport()->grab();
            benchmark::DoNotOptimize(shot.cacheKey());
        }
        bar->setValue(0);
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(bar->maximum() / step + 1).toStdString());
}
BENCHMARK(BM_GridScrollThrough)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(Theme::dark());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    PluginRegistry::instance().registerPlugin(
        QStringLiteral("NetworkImageCachePlugin"), std::make_unique<SilentImageCache>());
    Scope root;
    Scope::setRoot(&root);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Scope::setRoot(nullptr);
    root.end();
    PluginRegistry::instance().clear();
    return 0;
}
