#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "platform_export.h"

class QWidget;

// The blank room a record floating over a page's bottom edge needs below
// the last entry of the lists under it: with it a list scrolls that much
// further, so its last row (and the controls at the row's right end) comes
// out from under the record and can be clicked.
//
// A page that floats a record provides one over what it hosts and keeps
// its height in step with the record (0 while the record is hidden). The
// scrolling lists follow the room of the nearest page they are shown in;
// lists on pages without a floating record find none and end flush.
//
// A page with a record of its own may itself be shown inside another such
// page (a programme in a home section) down to its bottom edge, so both
// records lie over its lists: its room is then the larger of its own and
// the enclosing page's.
class LUMORA_PLATFORM_EXPORT FloatingRecordRoom : public QObject
{
    Q_OBJECT
public:
    explicit FloatingRecordRoom(QObject *parent = nullptr);
    ~FloatingRecordRoom() override;

    // What the lists keep: the larger of this page's own room and the
    // enclosing page's.
    int height() const { return qMax(m_own, m_enclosing); }
    // This page's own room.
    void setHeight(int px);

    // A new room for the lists host holds, at any depth and whenever they
    // are made, provided in a scope of host's own. It takes in the room of
    // the page host is shown in, if any.
    static std::shared_ptr<FloatingRecordRoom> provideOver(QWidget *host);

    // Keeps list's room below its last entry equal to the room of the page
    // list is shown in: apply runs with the height at every show (the list
    // may have been made before it was placed) and at every change.
    static void follow(QWidget *list, std::function<void(int px)> apply);

Q_SIGNALS:
    void heightChanged(int px);

private:
    void setEnclosingHeight(int px);
    void update(int own, int enclosing);

    int m_own = 0;
    int m_enclosing = 0;
};
