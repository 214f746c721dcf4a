/*
 * Turns a calendar date into that day's programme record. The eight digits from formatYyyyMMdd
 * become the id, name and short name, and weeks() supplies the weekday name.
 */
#include "date_util.h"

const QMap<int, QString> &weeks()
{
    static const QMap<int, QString> table {
        { 1, QStringLiteral("星期一") },
        { 2, QStringLiteral("星期二") },
        { 3, QStringLiteral("星期三") },
        { 4, QStringLiteral("星期四") },
        { 5, QStringLiteral("星期五") },
        { 6, QStringLiteral("星期六") },
        { 7, QStringLiteral("星期日") },
    };
    return table;
}

QString formatYyyyMMdd(const QDate &date)
{
    // Always eight ASCII digits: the text is an id and a remote file key.
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

Artist makeDateArtist(const QDate &date)
{
    const QString text = formatYyyyMMdd(date);
    Artist a;
    a.id = text.toLongLong();
    a.sort = 1;
    a.name = text;
    a.shortName = text;
    // dayOfWeek is 1 to 7 for a valid date. An invalid date gives 0, which the table lacks, so
    // value() returns an empty string.
    a.oneword = weeks().value(date.dayOfWeek());
    return a;
}
