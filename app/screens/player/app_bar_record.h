#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class RotateRecordSimple;
class SongModel;

// The small record of a top bar (and of the home screen's floating place):
// hidden until a queue has been set, then the turning record in a small
// circle; a tap, or Return while it has the focus, opens the player
// screen. It reads the play queue from the enclosing scopes.
class AppBarRecord : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 40;

    explicit AppBarRecord(QWidget *parent = nullptr);
    ~AppBarRecord() override;

    RotateRecordSimple *record() const { return m_record; }
    QString heroTag() const { return m_heroTag; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    // The player screen just opened: fly to its large record.
    void flyTo(QWidget *page);
    // Uncovered by the player screen's close: take the flight back.
    void takeReturnFlight();

    std::shared_ptr<SongModel> m_songModel;
    RotateRecordSimple *m_record = nullptr;
    QString m_heroTag;
    // Set when the frame hid itself for want of a queue, so it shows itself
    // again only then, never against whoever placed it.
    bool m_hiddenForNoQueue = false;
};
