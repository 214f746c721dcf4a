#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform_export.h"
#include "scope/scope.h"

class QVBoxLayout;

// A screen that owns state processors for its page: it provides each one
// in a scope of its own that sits above the page, sends it its first event,
// and closes it when the screen is destroyed, before the page goes. Lookups
// from the page walk on outward, so the app's objects stay in reach.
//
// BlocScreen<B> is the usual one-processor form; a screen with two
// processors calls provideBloc() twice.
class LUMORA_PLATFORM_EXPORT BlocScreenBase : public QWidget
{
    Q_OBJECT
public:
    explicit BlocScreenBase(QWidget *parent = nullptr);
    ~BlocScreenBase() override;

    Scope *scope() const { return m_scope; }
    QWidget *page() const { return m_page; }

    // The first event goes out before the page exists; a page renders the
    // current state when it starts following, so nothing is missed.
    template <typename B, typename Event>
    std::shared_ptr<B> provideBloc(std::shared_ptr<B> bloc, Event &&firstEvent)
    {
        Q_ASSERT(bloc);
        m_scope->provideValue<B>(bloc, [](B &b) { b.close(); });
        // Kept for a retry after a failed load: the same request again.
        m_firstEvents.insert(bloc.get(),
            [weak = std::weak_ptr<B>(bloc), event = std::decay_t<Event>(firstEvent)] {
                if (const std::shared_ptr<B> b = weak.lock(); b && !b->isClosed())
                    b->add(event);
            });
        bloc->add(std::forward<Event>(firstEvent));
        return bloc;
    }

    // Sends the given processor's first event again; false when this screen
    // did not provide it.
    bool resendFirstEvent(const void *bloc) const;
    bool providedBloc(const void *bloc) const { return m_firstEvents.contains(bloc); }

protected:
    // The page fills the screen; a previous page is deleted. Construct the
    // page with the screen as its parent, so its constructor already finds
    // the screen's processors through Scope::lookupFrom(this).
    void setPage(QWidget *page);

private:
    Scope *m_scope = nullptr;
    QPointer<QWidget> m_page;
    QVBoxLayout *m_layout = nullptr;
    QHash<const void *, std::function<void()>> m_firstEvents;
};
