#pragma once

#include <QFrame>
#include <QPointer>

#include <chrono>

class QLabel;
class QTimer;

// A message bar along the bottom of its host page: one line of text for a
// while, then gone. A new message first takes down the one being shown.
// It never takes mouse input, so the page under it stays usable.
class MessageBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int barHeight = 48;

    explicit MessageBar(QWidget *host);
    ~MessageBar() override;

    void showMessage(const QString &text, std::chrono::milliseconds duration);
    void hideMessage();

    bool isShowing() const;
    QString text() const;

Q_SIGNALS:
    void messageShown(const QString &text);
    void messageHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_host;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
};
