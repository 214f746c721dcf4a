#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

class MessageBar;
class Scope;
class SearchBloc;
class SearchForm;

// The search screen: an empty top bar with the back control, and below it
// a scope of the screen's own that provides one SearchBloc on the app's
// search repository, closed when the screen goes. Inside: the search form.
// Each change to failure shows "oops try again!" in a message bar along the
// bottom for 4 seconds.
class SearchPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds failureMessageTime { 4000 };
    static const QString failureText;

    explicit SearchPage(QWidget *parent = nullptr);
    // Closes the processor before the form and its listeners go.
    ~SearchPage() override;

    const std::shared_ptr<SearchBloc> &bloc() const { return m_bloc; }
    Scope *scope() const { return m_scope; }
    SearchForm *form() const { return m_form; }
    MessageBar *messageBar() const { return m_messageBar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Scope *m_scope = nullptr;
    std::shared_ptr<SearchBloc> m_bloc;
    SearchForm *m_form = nullptr;
    MessageBar *m_messageBar = nullptr;
    bool m_focused = false;
};
