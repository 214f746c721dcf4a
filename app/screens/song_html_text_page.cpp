#include "song_html_text_page.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "models/song_texts.h"
#include "widgets/page_app_bar.h"
#include "widgets/theme.h"

const QString SongHtmlTextPage::backTip = QStringLiteral("返回");

namespace {

// data:[<media type>][;base64],<data>
std::optional<QByteArray> decodeDataUrl(const QUrl &url)
{
    const QByteArray raw = url.path(QUrl::FullyEncoded).toLatin1();
    const qsizetype comma = raw.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray meta = raw.left(comma).trimmed().toLower();
    const QByteArray payload = raw.mid(comma + 1);
    if (meta.endsWith(";base64")) {
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload));
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

// A browser that reaches nothing outside the text. Every resource that is
// not in the text itself (data:) or one of the app's own (qrc:) comes back
// empty, but never null: a null answer would let the document, and its
// image handler, read the name as a local file.
class OfflineTextBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QString scheme = name.scheme().toLower();
        if (scheme == QLatin1String("qrc"))
            return QTextBrowser::loadResource(type, name);
        if (scheme == QLatin1String("data")) {
            if (const std::optional<QByteArray> bytes = decodeDataUrl(name)) {
                if (type != QTextDocument::ImageResource)
                    return QString::fromUtf8(*bytes);
                const QImage image = QImage::fromData(*bytes);
                if (!image.isNull())
                    return image;
            }
        }
        return nothing(type);
    }

private:
    static QVariant nothing(int type)
    {
        if (type == QTextDocument::ImageResource) {
            // A transparent point: no broken-file icon where a picture was.
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QString();
    }
};

} // namespace

SongHtmlTextPage::SongHtmlTextPage(const Song &song, QWidget *parent)
    : QWidget(parent)
    , m_song(song)
{
    setObjectName(QStringLiteral("songHtmlTextPage"));
    setAutoFillBackground(true);
    const ColorScheme &scheme = Theme::current();
    QPalette pagePalette = palette();
    pagePalette.setColor(QPalette::Window, scheme.background);
    setPalette(pagePalette);

    // A long title wraps instead of widening the page.
    auto *appBar = new PageAppBar(titleFor(m_song), PageAppBar::Options { .wrapTitle = true }, this);

    auto *browser = new OfflineTextBrowser(this);
    m_text = browser;
    m_text->setObjectName(QStringLiteral("textBrowser"));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    // Selectable by mouse and keyboard; links are shown but lead nowhere.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keyboard selection would otherwise show a blinking caret, which reads
    // as "this text can be edited".
    m_text->setCursorWidth(0);
    m_text->setFont(Theme::font(16));
    m_text->setAccessibleName(titleFor(m_song));
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::Base, scheme.background);
    textPalette.setColor(QPalette::Text, scheme.onBackground);
    m_text->setPalette(textPalette);
    m_text->document()->setDocumentMargin(textMargin);
    // Qt's reader takes a <link> for an element that holds everything after
    // it, so a text with a style sheet link would show nothing; remote style
    // sheets are never loaded anyway.
    static const QRegularExpression links(
        QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    m_text->setHtml(m_song.textContent.value_or(QString()).remove(links));
    // Long passages read easier with air between the lines.
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineHeight, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(m_text->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);

    connect(m_text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &SongHtmlTextPage::centreText, Qt::QueuedConnection);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(m_text, 1);

    setFocusProxy(m_text);
}

SongHtmlTextPage::~SongHtmlTextPage() = default;

QString SongHtmlTextPage::titleFor(const Song &song)
{
    // As the programme's row names it, else by its album title.
    const QString title = SongTexts::title(song);
    return title.isEmpty() ? song.albumtitle.value_or(QString()) : title;
}

void SongHtmlTextPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QMetaObject::invokeMethod(this, &SongHtmlTextPage::centreText, Qt::QueuedConnection);
}

void SongHtmlTextPage::centreText()
{
    QTextDocument *doc = m_text->document();
    QTextFrame *root = doc->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const qreal content = doc->size().height() - format.topMargin() - format.bottomMargin();
    const qreal spare = m_text->viewport()->height() - content - textMargin;
    const qreal top = std::max<qreal>(textMargin, std::floor(spare / 2));
    // Setting the margin lays the text out again and comes back here once.
    if (std::abs(top - format.topMargin()) < 1)
        return;
    format.setTopMargin(top);
    root->setFrameFormat(format);
}
