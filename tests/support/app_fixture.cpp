/*
 * Builds a test app from AppParts: an optional song model on a fake audio player plug-in, a root
 * Scope that provides the model, a lazily made mark bloc and the search repository, and an
 * optional navigator with a toast layer over it. The destructor takes these down in reverse:
 * navigator, root scope, scope contents, then the model and its plug-in registration. audio()
 * reaches the fake player through the model.
 */
#include "app_fixture.h"

#include <QtTest>

#include "../providers/fake_audio_player.h"
#include "blocs/abp_mark_bloc.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "navigation/navigator.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/toast_layer.h"

AppFixture::AppFixture(AppParts parts)
{
    // The fake plug-in is installed ahead of initAudioPlayer(), and only when a queue is wanted,
    // so suites without it register no player.
    if (parts.queue) {
        FakeAudioPlayerPlugin::install();
        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
    }
    m_scope = std::make_unique<Scope>();
    if (m_model)
        m_scope->provideValue<SongModel>(m_model);
    if (parts.marks) {
        m_scope->provideLazy<AbpMarkBloc>(
            [] { return AbpMarkBloc::create(); }, [](AbpMarkBloc &b) { b.close(); });
    }
    if (parts.search)
        m_scope->provideValue<kesapp_repository::KesappRepository>(parts.search);
    // Set as root only after every value is provided, so a lookup through the root sees them all.
    Scope::setRoot(m_scope.get());

    if (!parts.window.isEmpty()) {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(parts.window);
        if (parts.toasts)
            m_toasts = new ToastLayer(m_navigator.get());
    }
}

AppFixture::~AppFixture()
{
    m_navigator.reset();
    // The root is cleared before end() runs, so nothing reaches the scope while it closes what it
    // made.
    Scope::setRoot(nullptr);
    m_scope->end();
    m_scope.reset();
    if (m_model) {
        m_model.reset();
        PluginRegistry::instance().unregisterPlugin(QStringLiteral("AudioPlayerPlugin"));
    }
}

std::shared_ptr<kesapp_repository::KesappRepository> AppFixture::searchRepository(
    QNetworkAccessManager *http, const QString &hostPort)
{
    return std::make_shared<kesapp_repository::KesappRepository>(
        std::make_shared<kesapp_api::KesappApiClient>(http, hostPort));
}

FakeAudioPlayer *AppFixture::audio() const
{
    // Null without the queue part, and also when the model's player is not a FakeAudioPlayer.
    return m_model ? dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()) : nullptr;
}

void AppFixture::push(QWidget *page)
{
    // Needs a navigator, so parts.window must have been non-empty; otherwise m_navigator is null
    // here.
    m_navigator->push(PageRoute { page, QString(), PageTransition::None });
}

bool AppFixture::show()
{
    m_navigator->show();
    return QTest::qWaitForWindowExposed(m_navigator.get());
}
