// App's entry: the engine resolves lumora_app_entry in libApp and runs it
// once, with the host's view to fill.

#include <QNetworkAccessManager>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>

#include "engine/engine_host.h"
#include "screens/my_app.h"

#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"

extern "C" Q_DECL_EXPORT int lumora_app_entry(EngineHost *host)
{
    if (!host)
        return 2;
    try {
        // One HTTP client for the whole run. A child of the view, it outlives
        // the root and everything that holds it.
        auto *httpClient = new QNetworkAccessManager(host->view());
        auto apiClient = std::make_shared<kesapp_api::KesappApiClient>(httpClient);
        auto repository = std::make_shared<kesapp_repository::KesappRepository>(apiClient);
        // Nothing else before the first frame: the preferences, the host
        // settings and the audio player are all set up on first use, after
        // the host has registered the plug-ins.
        auto *root = new MyApp(std::move(repository), host->initialRoute());
        host->setRootWidget(root);
        if (QWidget *window = host->view()->window())
            window->setWindowTitle(MyApp::title);
        return 0;
    } catch (const std::exception &e) {
        host->reportError(QString::fromUtf8(e.what()));
        return 1;
    } catch (...) {
        host->reportError(QStringLiteral("unknown error"));
        return 1;
    }
}
