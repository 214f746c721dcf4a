/*
 * Implements the chapter's verse list, a QListView over BibleVerseListModel drawn by
 * BibleVerseDelegate. It copies the selection in chapter order under the book's name and chapter
 * number, offers copy and select-all in a context menu, and redoes the row layout when the shared
 * verse text size has changed since the last layout. m_laidOutSize records the size the rows were
 * last measured at.
 */
#include "bible_verse_list.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <utility>

#include "screens/bible_verse_delegate.h"
#include "screens/bible_verse_list_model.h"
#include "screens/bible_verse_text.h"

const QString BibleVerseList::accessibleTitle = QStringLiteral("经文");
const QString BibleVerseList::copyText = QStringLiteral("复制");
const QString BibleVerseList::selectAllText = QStringLiteral("全选");

BibleVerseList::BibleVerseList(QString bookName, qint64 chapter, QWidget *parent)
    : QListView(parent)
    , m_bookName(std::move(bookName))
    , m_chapter(chapter)
{
    setObjectName(QStringLiteral("bibleVerseList"));
    setAccessibleName(accessibleTitle);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are as high as their wrapped text and wrap again when the width
    // changes.
    setUniformItemSizes(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    // Without hover on the viewport the delegate never sees State_MouseOver and hovered rows would
    // not lighten.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setBackgroundRole(QPalette::Window);

    m_model = new BibleVerseListModel(this);
    setModel(m_model);
    // The delegate is parented to this list and uses its viewport width.
    setItemDelegate(new BibleVerseDelegate(this));
    m_laidOutSize = bibleVerseTextSize();
}

BibleVerseList::~BibleVerseList() = default;

void BibleVerseList::setVerses(QList<BibleVerse> verses)
{
    m_model->setVerses(std::move(verses));
    // New rows are measured at the current size, so that size becomes the one the list is laid out
    // for.
    m_laidOutSize = bibleVerseTextSize();
}

int BibleVerseList::count() const
{
    return m_model->rowCount();
}

QString BibleVerseList::selectedText() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows << index.row();
    // Selection order is the order of clicks; a copy reads as the chapter does.
    std::sort(rows.begin(), rows.end());
    // With clicks on verses 5, 2 and 3 the rows become 2, 3, 5, and any repeated row is kept once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<BibleVerse> verses;
    verses.reserve(rows.size());
    for (int row : std::as_const(rows))
        verses << m_model->verseAt(row);
    // An empty selection gives an empty string, and copySelection then leaves the clipboard alone.
    return verses.isEmpty() ? QString() : bibleVersesCopyText(m_bookName, m_chapter, verses);
}

void BibleVerseList::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void BibleVerseList::refreshTextSize()
{
    // Nothing is redone while the size is the same as at the last layout.
    if (m_laidOutSize == bibleVerseTextSize())
        return;
    m_laidOutSize = bibleVerseTextSize();
    // Relaying out asks the delegate again for every row height at the new text size.
    doItemsLayout();
    viewport()->update();
}

void BibleVerseList::keyPressEvent(QKeyEvent *event)
{
    // The Copy key is handled here, ahead of the base class, so it copies the verse text.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void BibleVerseList::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        const QRect rect = current.isValid() ? visualRect(current) : QRect();
        // From the keyboard the menu opens at the centre of the current row, or at the viewport's
        // top-left when there is no current row.
        showMenuAt(viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint(0, 0)));
        event->accept();
        return;
    }
    // A click outside the selection moves the selection there, as desktop
    // lists do; inside it the menu acts on the whole selection.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid() && !selectionModel()->isSelected(index))
        setCurrentIndex(index);
    showMenuAt(event->globalPos());
    event->accept();
}

void BibleVerseList::showMenuAt(const QPoint &globalPos)
{
    // A pop-up, not a nested event loop: the page may close under it.
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed, since popup returns at once and nothing else frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(copyText, this, &BibleVerseList::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    // Copy is enabled only when something is selected, and select-all only when there are rows.
    copy->setEnabled(selectionModel()->hasSelection());
    QAction *all = menu->addAction(selectAllText, this, &QAbstractItemView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(count() > 0);
    // Extra actions from m_menuActions follow a separator and only appear when there are any.
    if (!m_menuActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_menuActions);
    }
    menu->popup(globalPos);
}

void BibleVerseList::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // Another verse page may have changed the size while this one was covered.
    refreshTextSize();
}
