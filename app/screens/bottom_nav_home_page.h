#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>

class AppBarRecord;
class FloatingRecordRoom;
class QToolButton;
class QVBoxLayout;
class SongModel;

// The home screen: an app bar (title, search, share the app), the section
// of the selected item of the bottom navigation, the navigation bar of the
// four sections, and the play queue's record floating over the bottom right
// corner of the section once a queue is set. While the record shows, the
// sections' scrolling lists are offered room for it below their last entry
// (FloatingRecordRoom), so their last entries can scroll out from under
// it. The section is made anew on every switch. While audio plays, the
// back action is refused with a note instead of leaving the app.
class BottomNavHomePage : public QWidget
{
    Q_OBJECT
public:
    static const QString title;
    static const QString searchTip;
    static const QString shareTip;
    // Shown when the back action is refused while audio plays.
    static const QString playingNote;
    static constexpr std::chrono::milliseconds playingNoteDuration { 3000 };
    static constexpr int sectionCount = 4;
    // The record's round surface and the space kept to the section's edges.
    static constexpr int recordSurfaceDiameter = 56;
    static constexpr int recordMargin = 16;
    // The soft shadow around the disc, within the surface.
    static constexpr int recordShadow = 4;
    // What the sections' lists keep below their last entry while the record
    // shows: from the top of its shadow down to the section's bottom edge.
    static constexpr int recordRoom = recordMargin + recordSurfaceDiameter + recordShadow;

    explicit BottomNavHomePage(QWidget *parent = nullptr);
    ~BottomNavHomePage() override;

    int selectedIndex() const { return m_selectedIndex; }
    // The widget of the selected section.
    QWidget *section() const { return m_section; }
    QToolButton *navItem(int index) const { return m_navItems.value(index); }
    // The floating record's surface (hidden until a queue is set).
    QWidget *recordSurface() const { return m_recordSurface; }
    AppBarRecord *record() const { return m_record; }

    // A tap on the item at index: shows its section unless it is the one
    // shown already.
    void _onItemTapped(int index);
    // Opens the search screen over the home screen.
    void navigationSearch();
    // Starts sharing the app without waiting for it and marks it shared.
    void shareApp();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildBottomNav();
    QWidget *buildSection(int index);
    void showSection(int index);
    void paintNavItems();
    void followQueue();
    void placeRecord();
    bool mayLeave();

    std::shared_ptr<SongModel> m_songModel;
    int m_selectedIndex = 0;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_section;
    QList<QToolButton *> m_navItems;
    std::shared_ptr<FloatingRecordRoom> m_recordRoom;
    QWidget *m_recordSurface = nullptr;
    AppBarRecord *m_record = nullptr;
};
