#pragma once

#include <QObject>

#include <functional>
#include <memory>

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
class FloatingRecordRoom : public QObject
{
    Q_OBJECT
public:
    explicit FloatingRecordRoom(QObject *parent = nullptr);
    ~FloatingRecordRoom() override;

    int height() const { return m_height; }
    void setHeight(int px);

    // A new room for the lists host holds, at any depth and whenever they
    // are made, provided in a scope of host's own.
    static std::shared_ptr<FloatingRecordRoom> provideOver(QWidget *host);

    // Keeps list's room below its last entry equal to the room of the page
    // list is shown in: apply runs with the height at every show (the list
    // may have been made before it was placed) and at every change.
    static void follow(QWidget *list, std::function<void(int px)> apply);

Q_SIGNALS:
    void heightChanged(int px);

private:
    int m_height = 0;
};
