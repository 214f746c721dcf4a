/*
 * Builds the host's small HTML pages as UTF-8 bytes: each public function assembles an escaped
 * body and hands it to document, which wraps it in one shared head, style sheet and main element.
 * Addresses from the caller pass through web before use, which keeps only absolute http or https
 * URLs with a host. episodeSharePage shows a fixed notice in place of the player when the audio
 * address fails that check.
 */
#include "host_pages.h"

#include <QStringList>
#include <QUrl>

namespace {

const char *const kStyle = R"(<style>
body{margin:0;background:#15171c;color:#e8e6e3;font-family:"Noto Sans CJK SC","Noto Sans",sans-serif;line-height:1.7}
main{max-width:680px;margin:0 auto;padding:32px 20px}
h1{font-size:1.6em;margin:0 0 .3em}
.meta{color:#9aa0a6;margin-bottom:1.5em}
img.poster{width:160px;height:160px;border-radius:12px;object-fit:cover;display:block;margin-bottom:20px}
audio{width:100%;margin:12px 0 24px}
a{color:#8ab4f8}
</style>)";

// Any other scheme, a relative address or an unparsable one gives an empty string, which callers
// read as no address.
QString web(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return QString::fromUtf8(url.toEncoded());
    return QString();
}

// body is inserted unescaped, so every caller escapes what it puts in; only the title is escaped
// here.
QByteArray document(const QString &title, const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                           "<title>%1</title>")
                   .arg(HostPages::escape(title))
            + QLatin1String(kStyle) + QStringLiteral("</head><body><main>") + body
            + QStringLiteral("</main></body></html>\n"))
        .toUtf8();
}

} // namespace

QString HostPages::escape(const QString &text)
{
    // toHtmlEscaped covers <, >, & and the double quote but not the single quote, so the single
    // quote is replaced here for single-quoted attributes.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QByteArray HostPages::episodePage(const CatalogIndex::Page &page)
{
    QStringList meta;
    // Empty parts are left out so no dangling separator shows: programme A with no album and time
    // 08:00 gives A · 08:00.
    for (const QString &part : { page.programme, page.album, page.time }) {
        if (!part.isEmpty())
            meta << escape(part);
    }
    QString body = QStringLiteral("<h1>%1</h1><div class=\"meta\">%2</div>")
                       .arg(escape(page.title), meta.join(QStringLiteral(" · ")));
    // Each line becomes a trimmed paragraph and empty lines are skipped. Text that is empty or
    // only newlines shows the fixed notice instead.
    const QStringList paragraphs = page.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (paragraphs.isEmpty())
        body += QStringLiteral("<p>本期节目的文字稿尚未整理。</p>");
    for (const QString &p : paragraphs)
        body += QStringLiteral("<p>") + escape(p.trimmed()) + QStringLiteral("</p>");
    return document(page.title, body);
}

QByteArray HostPages::appSharePage()
{
    return document(QStringLiteral("邀请您使用 Lumora APP"),
        QStringLiteral("<h1>邀请您使用 Lumora APP</h1><div class=\"meta\">A desktop listening app</div>"
                       "<p>每日广播节目、讲道与查经系列、灵修音频，以及和合本与英文圣经朗读。</p>"
                       "<p>Daily programmes, sermon series, devotions and the Bible read aloud, with its text.</p>"));
}

QByteArray HostPages::episodeSharePage(
    const QString &name, const QString &author, const QString &poster, const QString &src)
{
    QString body;
    const QString posterUrl = web(poster);
    if (!posterUrl.isEmpty())
        body += QStringLiteral("<img class=\"poster\" src=\"%1\" alt=\"\">").arg(escape(posterUrl));
    // A missing name falls back to Lumora, both in the heading and in the document title.
    body += QStringLiteral("<h1>%1</h1>").arg(escape(name.isEmpty() ? QStringLiteral("Lumora") : name));
    if (!author.isEmpty())
        body += QStringLiteral("<div class=\"meta\">%1</div>").arg(escape(author));
    const QString audioUrl = web(src);
    if (!audioUrl.isEmpty())
        body += QStringLiteral("<audio controls preload=\"none\" src=\"%1\"></audio>").arg(escape(audioUrl));
    else
        body += QStringLiteral("<p>这段音频只能在 Lumora APP 中收听。</p>");
    return document(name.isEmpty() ? QStringLiteral("Lumora") : name, body);
}

QByteArray HostPages::webPage(const QString &path)
{
    Q_UNUSED(path)
    return document(QStringLiteral("Lumora"),
        QStringLiteral("<h1>Lumora</h1><p>网页版不在本机目录服务器上提供。请在 Lumora APP 中打开这个链接。</p>"
                       "<p>The web edition is not served by the local catalogue host; open this link in the app.</p>"));
}

QByteArray HostPages::redirectPage(const QString &target)
{
    const QString url = web(target);
    return document(QStringLiteral("Lumora"),
        QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(escape(url), escape(target)));
}
