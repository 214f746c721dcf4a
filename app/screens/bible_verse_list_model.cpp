/*
 * Adapts a chapter's verse list to a Qt list model: setVerses replaces every row at once, and data
 * builds each row's text and font on demand from the shared verse-text helpers, so rows store no
 * text or font of their own.
 */
#include "bible_verse_list_model.h"

#include <QFont>

#include <utility>

#include "screens/bible_verse_text.h"

BibleVerseListModel::BibleVerseListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

BibleVerseListModel::~BibleVerseListModel() = default;

void BibleVerseListModel::setVerses(QList<BibleVerse> verses)
{
    // A full reset, not row inserts: attached views drop all old rows and their selection before
    // the new list is read.
    beginResetModel();
    m_verses = std::move(verses);
    endResetModel();
}

int BibleVerseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_verses.size());
}

QVariant BibleVerseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_verses.size())
        return {};
    const BibleVerse &verse = m_verses.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return bibleVerseRowText(verse);
    case Qt::FontRole:
        return bibleVerseFont(verse);
    default:
        return {};
    }
}

Qt::ItemFlags BibleVerseListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read and copied, never edited or dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
