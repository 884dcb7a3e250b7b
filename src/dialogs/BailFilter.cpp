/*
 * Turns raw contract lines into grid rows, keeping those that match both the exchange and the
 * value typed for one column.
 */
#include "BailFilter.h"

#include "foundation/uTranslation.h"

QString ExchangeName(const QString& code) {
    static const char* const names[] = {"郑州", "大连", "上海", "中金"};
    const QString c = code.trimmed();
    if (c.size() == 2 && c[0] == u'F' && c[1] >= u'1' && c[1] <= u'4')
        return TranslateText(QString::fromUtf8(names[c[1].unicode() - u'1']), kTransDict);
    return {};
}

QList<QStringList> FilterBailLines(const QStringList& lines, const TBailFilter& filter) {
    const QString value = filter.Value.trimmed().toUpper();
    QList<QStringList> rows;
    for (const QString& line : lines) {
        const QStringList f = line.split(u',');
        if (f.size() < 8)
            continue; // a short line has no place in the eight columns
        const QString exchange = ExchangeName(f[0]);
        // Names are compared, not codes; a line with an unknown code has an empty name.
        if (filter.Exchange != filter.AllText && filter.Exchange != exchange)
            continue;
        bool take = value.isEmpty() || value == QLatin1String("*");
        if (!take) {
            const int k = filter.Field;
            // Filter fields skip the exchange code, so field k is f[k + 1]. Fields 0 and 1 match
            // any part of the text.
            if (k == 0 || k == 1)
                take = f[k + 1].toUpper().contains(value);
            else if (k == 6)
                take = value.section(u'%', 0, 0) == f[7].section(u'%', 0, 0);
            else if (k >= 2 && k <= 5)
                take = f[k + 1] == value;
        }
        if (!take)
            continue;
        QStringList row{exchange};
        for (int i = 1; i <= 7; ++i)
            row << f[i];
        // The English row shows the second cell's text again in the third.
        if (filter.English)
            row[2] = row[1];
        rows << row;
    }
    return rows;
}
