#pragma once

#include <QStackedWidget>

#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "platform_export.h"

class ErrorLabel;
class QPushButton;
class Spinner;

// The four faces a page shows for a processor's state: a centred spinner
// while loading, the page's loaded view, an empty face and an error face.
// Empty shows nothing unless the page gives it an empty view. With a band
// height, every face but the loaded one is exactly that high.
//
// The error face says what happened in red (the page's text, else "加载失败")
// and offers "重试": it sends the followed processor's first event again
// through the screen that provided it, or calls the page's own retry; with
// neither, there is no button.
//
// follow() renders the processor's current state at once (so call it once
// the loaded view is in place) and then every state it announces; the
// subscription ends with this view, so a state announced after the page
// has gone touches nothing. The render function turns a state into a face
// and may fill the loaded view on the way:
//
//     m_states->follow(bloc, Overloaded {
//         [](const AlbumLoading &) { return StateView::Face::Loading; },
//         [this](const AlbumLoaded &s) { m_grid->setAlbums(s.albums); return StateView::Face::Loaded; },
//         [](const AlbumError &) { return StateView::Face::Error; },
//         [](const auto &) { return StateView::Face::Empty; } });
//
// It may touch the page and the page's children; nothing it calls should
// wait (a page that starts a coroutine from it checks a QPointer to itself
// after every co_await).
class LUMORA_PLATFORM_EXPORT StateView : public QStackedWidget
{
    Q_OBJECT
public:
    enum class Face { Loading, Loaded, Empty, Error };
    Q_ENUM(Face)

    explicit StateView(QWidget *parent = nullptr);
    ~StateView() override;

    // Takes ownership; the previous loaded view is deleted.
    void setLoadedView(QWidget *view);
    QWidget *loadedView() const { return m_loaded; }
    // Takes ownership; by default the empty face is blank.
    void setEmptyView(QWidget *view);
    QWidget *emptyView() const { return m_empty; }

    static const QString defaultErrorText;
    static const QString retryText;

    void setErrorText(const QString &text);
    ErrorLabel *errorLabel() const { return m_error; }
    // The error face: the error label and the retry button.
    QWidget *errorFace() const { return m_errorFace; }
    QPushButton *retryButton() const { return m_retry; }
    // For a page that sends its processor's first event itself.
    void setRetry(std::function<void()> retry);
    Spinner *spinner() const { return m_spinner; }

    // 0: every face takes its own height; otherwise loading, empty and
    // error are exactly px high (the view's own height constraints follow).
    void setBandHeight(int px);
    int bandHeight() const { return m_bandHeight; }

    Face face() const { return m_face; }
    void showFace(Face face);

    template <typename BlocT, typename Render> void follow(const std::shared_ptr<BlocT> &bloc, Render render)
    {
        Q_ASSERT(bloc);
        m_followed = bloc.get();
        using State = typename BlocT::StateType;
        auto apply = [this, render = std::move(render)](
                         const State &state) mutable { showFace(std::visit(render, state)); };
        apply(bloc->state());
        bloc->listen(this, std::move(apply));
    }

    // The face on show decides the size, not the largest face.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void faceChanged(StateView::Face face);

private:
    void replaceFace(Face face, QWidget *&slot, QWidget *view);
    void applyBand();
    // What "重试" does here, if anything can be done.
    std::function<void()> retryAction() const;
    void retry();

    Spinner *m_spinner = nullptr;
    QWidget *m_loaded = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_errorFace = nullptr;
    ErrorLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    std::function<void()> m_ownRetry;
    const void *m_followed = nullptr;
    Face m_face = Face::Empty;
    int m_bandHeight = 0;
};
