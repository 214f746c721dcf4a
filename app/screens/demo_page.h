#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class SongModel;

// A diagnostic screen: whether the play queue is playing, and the message
// and result it was opened with, in one centred text. It follows the play
// queue and redraws on every change of it.
class DemoPage : public QWidget
{
    Q_OBJECT
public:
    DemoPage(std::optional<QString> message, std::optional<QString> result, QWidget *parent = nullptr);
    ~DemoPage() override;

    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &result() const { return m_result; }

    // "songModel.isPlaying: " + flag + " \n message: " + message +
    // " \n result: " + result; an absent value reads "null".
    static QString text(
        bool isPlaying, const std::optional<QString> &message, const std::optional<QString> &result);

private:
    void rebuild();

    const std::optional<QString> m_message;
    const std::optional<QString> m_result;
    const std::shared_ptr<SongModel> m_model;
    QLabel *m_text = nullptr;
};
