#pragma once

#include <QList>

#include <algorithm>
#include <optional>

// Ordering of albums and programme categories by their optional `sort`.
//
// The catalogue's rule compares two entries by `sort` and puts an entry after
// the other whenever either one lacks a `sort`; that is no consistent order,
// and std::sort under an inconsistent comparator is undefined behaviour. We
// use a strict weak order that agrees with the rule wherever it is defined:
// entries with a `sort` ascending by it, entries without one after all of
// them. The sort is stable, so ties and entries without a `sort` keep the
// order of the input (built-in entries placed first stay first among equals).
// Values are compared, never subtracted: a difference of two 64-bit values
// can overflow.
template <typename T> void sortBySortValue(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) {
        const std::optional<qint64> &x = a.sort;
        const std::optional<qint64> &y = b.sort;
        if (!x)
            return false;
        if (!y)
            return true;
        return *x < *y;
    });
}
