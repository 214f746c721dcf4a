#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class MprisService;
class Navigator;
class Scope;
class ToastLayer;

namespace kesapp_repository {
class KesappRepository;
}

// The root of the user interface. It writes the process-wide router, and
// puts every screen under the long-lived scopes (toast layer, play queue,
// usage marks, search repository) and the navigator of the shell.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    static const QString title;

    explicit MyApp(std::shared_ptr<kesapp_repository::KesappRepository> repository,
        const QString &initialRoute = QStringLiteral("/"), QWidget *parent = nullptr);
    // Ends the scopes: screens go first, then the long-lived objects.
    ~MyApp() override;

    Navigator *navigator() const { return m_navigator; }
    Scope *scope() const { return m_scope; }
    ToastLayer *toastLayer() const { return m_toastLayer; }

private:
    std::shared_ptr<kesapp_repository::KesappRepository> m_repository;
    Scope *m_scope = nullptr;
    Navigator *m_navigator = nullptr;
    ToastLayer *m_toastLayer = nullptr;
    // nullptr without a session bus.
    QPointer<MprisService> m_mediaControls;
};
