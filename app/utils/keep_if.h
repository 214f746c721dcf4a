#pragma once

#include <QList>

// The entries of list for which keep returns true, in list order.
template <typename T, typename Predicate> QList<T> keepIf(const QList<T> &list, Predicate keep)
{
    QList<T> out;
    for (const T &item : list) {
        if (keep(item))
            out.append(item);
    }
    return out;
}
