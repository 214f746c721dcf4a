#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class RotateRecordSimple;
class SongModel;

// The large record in the body of the player screen: a square of 30 % of
// the window's shorter side, shown while the queue has entries. Tapping it
// does nothing. It reads the play queue from the enclosing scopes.
class AppBarLargerRecord : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal sideFraction = 0.3;

    explicit AppBarLargerRecord(QWidget *parent = nullptr);
    ~AppBarLargerRecord() override;

    RotateRecordSimple *record() const { return m_record; }
    QString heroTag() const { return m_heroTag; }
    int side() const { return m_side; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Follows the window's size.
    void updateSide();

    std::shared_ptr<SongModel> m_songModel;
    RotateRecordSimple *m_record = nullptr;
    QString m_heroTag;
    int m_side = 0;
    QPointer<QWidget> m_watchedWindow;
};
