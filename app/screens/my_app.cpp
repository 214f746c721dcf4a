#include "my_app.h"

#include <QLocale>
#include <QVBoxLayout>

#include <functional>

#include "config/application.h"
#include "config/register_screens.h"
#include "config/routes.h"
#include "desktop/app_shortcuts.h"
#include "desktop/mpris_service.h"
#include "navigation/navigator.h"
#include "navigation/router.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/toast_layer.h"

#include "blocs/abp_mark_bloc.h"
#include "kesapp_repository/kesapp_repository.h"

const QString MyApp::title = QStringLiteral("Lumora");

namespace {

// Play-queue scope: the one SongModel of the run, created at its first
// lookup together with its audio player, disposed when the scope ends.
// created runs once the model is set up.
void providePlayQueue(Scope &scope, std::function<void(const std::shared_ptr<SongModel> &)> created)
{
    scope.provideLazy<SongModel>(
        [created = std::move(created)] {
            auto model = std::make_shared<SongModel>();
            model->initAudioPlayer();
            created(model);
            return model;
        },
        [](SongModel &model) { model.dispose(); });
}

// Usage-mark scope: AbpMarkBloc, created at its first lookup (the start
// screen's), closed when the scope ends.
void provideUsageMarks(Scope &scope)
{
    scope.provideLazy<AbpMarkBloc>(
        [] { return AbpMarkBloc::create(); }, [](AbpMarkBloc &bloc) { bloc.close(); });
}

// Search-repository scope: hands out the entry's repository; it lives as
// long as the process, the scope never disposes it.
void provideSearchRepository(
    Scope &scope, const std::shared_ptr<kesapp_repository::KesappRepository> &repository)
{
    if (repository)
        scope.provideValue<kesapp_repository::KesappRepository>(repository);
}

} // namespace

MyApp::MyApp(std::shared_ptr<kesapp_repository::KesappRepository> repository, const QString &initialRoute,
    QWidget *parent)
    : QWidget(parent)
    , m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(title);

    // The router: made with an empty table, filled by the route table,
    // stored once for the process.
    auto router = std::make_unique<Router>();
    Routes::configureRoutes(*router);
    Application::setRouter(std::move(router));
    // Screens open one another through the door; it learns them here.
    registerScreenFactories();

    // Application shell: dark theme, one locale.
    Theme::apply(Theme::dark());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setAutoFillBackground(true);

    // Scopes 2 to 4: every screen lies below this widget, so Scope::of()
    // from any screen reaches them; windows of their own fall back to the
    // root scope.
    m_scope = new Scope(this);
    m_scope->setObjectName(QStringLiteral("appScope"));
    // The desktop's media controls come with the play queue they drive,
    // so nothing is offered on the bus before there is one.
    providePlayQueue(*m_scope, [this](const std::shared_ptr<SongModel> &model) {
        m_mediaControls = MprisService::start(model, this, this);
        // Whichever screen is up, a failed start is said once, over it.
        // A raised panel, so it reads as a message over the player's own
        // accent-coloured titles.
        connect(model.get(), &SongModel::playbackFailed, this, [this] {
            const ColorScheme &scheme = Theme::current();
            ToastStyle style;
            style.background = scheme.surface.lighter(130);
            style.textColor = scheme.onSurface;
            Toast::show(this, SongModel::failedText, style);
        });
    });
    provideUsageMarks(*m_scope);
    provideSearchRepository(*m_scope, m_repository);
    Scope::setRoot(m_scope);

    // Shell: the navigator; every route, the first included, comes from the
    // router's generator.
    m_navigator = new Navigator(this);
    m_navigator->setRouteGenerator([](QWidget *context, const QString &routeName) {
        return Application::router().generate(context, routeName);
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    // Toast layer: above every page.
    m_toastLayer = new ToastLayer(this);

    // Keyboard shortcuts for every page of the window.
    new AppShortcuts(this, m_navigator, this);

    m_navigator->pushNamed(initialRoute);
}

MyApp::~MyApp()
{
    // Off the bus while the queue it reads is still whole.
    delete m_mediaControls;
    delete m_toastLayer;
    delete m_navigator;
    m_scope->end();
}
