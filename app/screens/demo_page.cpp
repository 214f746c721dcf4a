/*
 * Shows the play queue's playing flag and the page's fixed message and result as one centred,
 * selectable plain-text label. The constructor looks up the play queue from the enclosing scopes,
 * and rebuild() refills the label through text() right away and again on every changed signal.
 */
#include "demo_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "providers/song_model.h"
#include "scope/scope.h"

namespace {
QString orNull(const std::optional<QString> &value)
{
    // Only a disengaged optional prints "null"; an engaged one always prints its own text.
    return value ? *value : QStringLiteral("null");
}
} // namespace

DemoPage::DemoPage(std::optional<QString> message, std::optional<QString> result, QWidget *parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_result(std::move(result))
    , m_model(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("demoPage"));
    setAutoFillBackground(true);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("demoText"));
    // Plain text, so a message that contains markup is shown exactly as given.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);

    // The context ends the subscription with the page.
    connect(m_model.get(), &SongModel::changed, this, &DemoPage::rebuild);
    // Fills the label before the first change arrives.
    rebuild();
}

DemoPage::~DemoPage() = default;

QString DemoPage::text(
    bool isPlaying, const std::optional<QString> &message, const std::optional<QString> &result)
{
    return QStringLiteral("songModel.isPlaying: ")
        + (isPlaying ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" \n message: ")
        + orNull(message) + QStringLiteral(" \n result: ") + orNull(result);
}

void DemoPage::rebuild()
{
    m_text->setText(text(m_model->isPlaying(), m_message, m_result));
}
