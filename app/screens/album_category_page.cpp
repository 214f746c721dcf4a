#include "album_category_page.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "bloc/overloaded.h"
#include "blocs/album_category_bloc.h"
#include "scope/scope.h"
#include "screens/album_category_grid.h"
#include "widgets/state_view.h"

const QString AlbumCategoryPage::errorText = QStringLiteral("Something went wrong");

namespace {

// The scroll area keeps a tile that Tab reaches 50 pixels from its edges;
// a tile must also clear the room the grid keeps below its last row for a
// floating record, or the record lies over the tile with the focus.
class GridScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override
    {
        const bool moved = QScrollArea::focusNextPrevChild(next);
        auto *grid = qobject_cast<AlbumCategoryGrid *>(widget());
        QWidget *focused = focusWidget();
        if (moved && grid && grid->bottomInset() > 0 && focused && grid->isAncestorOf(focused)) {
            const QRect tile(focused->mapTo(grid, QPoint(0, 0)), focused->size());
            QScrollBar *bar = verticalScrollBar();
            const int clearBottom = bar->value() + viewport()->height() - grid->bottomInset();
            // Never so far that the tile's top leaves the view.
            if (tile.bottom() >= clearBottom)
                bar->setValue(qMin(tile.top(), bar->value() + tile.bottom() + 1 - clearBottom));
        }
        return moved;
    }
};

} // namespace

AlbumCategoryPage::AlbumCategoryPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("albumCategoryPage"));

    m_grid = new AlbumCategoryGrid;
    m_scroll = new GridScrollArea;
    m_scroll->setObjectName(QStringLiteral("albumCategoryScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Tiles are cards on the page's own background.
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_scroll->setWidget(m_grid);

    m_states = new StateView(this);
    m_states->setLoadedView(m_scroll);
    m_states->setErrorText(errorText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    followWindow();
    m_states->follow(Scope::lookupFrom<AlbumCategoryBloc>(this),
        Overloaded { [](const AlbumCategoryLoading &) { return StateView::Face::Loading; },
            [this](const AlbumCategoryLoaded &s) {
                m_grid->setAlbumCategories(s.albumCategories);
                return StateView::Face::Loaded;
            },
            [](const AlbumCategoryError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

AlbumCategoryPage::~AlbumCategoryPage() = default;

int AlbumCategoryPage::columnsForWidth(int windowWidth)
{
    return qMax(1, windowWidth / columnWidth);
}

void AlbumCategoryPage::followWindow()
{
    QWidget *w = window();
    if (w != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = w;
        // The page itself needs no filter: its resizeEvent covers it.
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    updateColumns();
}

void AlbumCategoryPage::updateColumns()
{
    if (m_window)
        m_grid->setColumns(columnsForWidth(m_window->width()));
}

bool AlbumCategoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        updateColumns();
    return QWidget::eventFilter(watched, event);
}

void AlbumCategoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may have moved into another window (a navigator takes pages
    // in after they are made).
    followWindow();
}

void AlbumCategoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWindow();
}
