#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <utility>

class FakeAudioPlayer;
class Navigator;
class QNetworkAccessManager;
class QWidget;
class Scope;
class SongModel;
class ToastLayer;
namespace kesapp_repository {
class KesappRepository;
}

// What a test's app is made of: by default the play queue and the
// usage-mark processor, nothing else.
struct AppParts
{
    // The play queue, on a fake audio player plug-in registered for the test.
    bool queue = true;
    // The usage-mark processor, made at its first lookup and closed at the end.
    bool marks = true;
    // Provided as the search repository when set.
    std::shared_ptr<kesapp_repository::KesappRepository> search;
    // A navigator of this size to push screens on; none when empty.
    QSize window;
    // A toast layer over the navigator.
    bool toasts = false;

    AppParts &withoutQueue()
    {
        queue = false;
        return *this;
    }
    AppParts &withoutMarks()
    {
        marks = false;
        return *this;
    }
    AppParts &withSearch(std::shared_ptr<kesapp_repository::KesappRepository> repository)
    {
        search = std::move(repository);
        return *this;
    }
    AppParts &withNavigator(int width, int height)
    {
        window = QSize(width, height);
        return *this;
    }
    AppParts &withToasts()
    {
        toasts = true;
        return *this;
    }
};

// The long-lived part of the app as the screen suites need it: the parts
// provided in a root scope, and a navigator window. Made in init() and
// dropped in cleanup(), it takes everything down screens first, then the
// scope (which closes what it made), then the queue and its player plug-in,
// so no screen outlives what it looks up.
class AppFixture
{
public:
    explicit AppFixture(AppParts parts = {});
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    // A search repository asking the search service at hostPort.
    static std::shared_ptr<kesapp_repository::KesappRepository> searchRepository(
        QNetworkAccessManager *http, const QString &hostPort);

    Scope *scope() const { return m_scope.get(); }
    const std::shared_ptr<SongModel> &model() const { return m_model; }
    FakeAudioPlayer *audio() const;
    Navigator *navigator() const { return m_navigator.get(); }
    ToastLayer *toasts() const { return m_toasts; }

    // Pushes page on the navigator without a transition.
    void push(QWidget *page);
    // Shows the navigator; false when it never became exposed.
    [[nodiscard]] bool show();

private:
    std::shared_ptr<SongModel> m_model;
    std::unique_ptr<Scope> m_scope;
    std::unique_ptr<Navigator> m_navigator;
    ToastLayer *m_toasts = nullptr;
};
