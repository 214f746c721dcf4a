#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The start screen: the banner under a blur and a shade, the motto in the
// middle. It sends the app-opened mark and, after two seconds, replaces
// itself with the home screen.
class SplashPage : public QWidget
{
    Q_OBJECT
public:
    static const QString motto;
    static const QString bannerAsset;
    static constexpr int startDelayMs = 2000;

    explicit SplashPage(QWidget *parent = nullptr);
    ~SplashPage() override;

    // The one-shot start timer, once set-up has run.
    const QTimer *startTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    void startTime();
    void navigationHome();
    // The banner cropped to cover the page, blurred; cached per size.
    const QPixmap &backdrop();

    QPointer<QTimer> m_timer;
    QImage m_banner;
    QPixmap m_backdrop;
    bool m_setUpDone = false;
};
