/*
 * Keeps the stored records of a log in memory and pages through them. Load fills the list and sets
 * the current page, MoveTo changes that page, and PageLines unscrambles just the records on it.
 * Pages count from 1, and page 0 stands for nothing loaded.
 */
#include "OrderLogPages.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <QFile>

QString TOrderLogPages::RefusalText(Move move) {
    switch (move) {
    case Move::Next:
        return QStringLiteral("没有下一页了");
    case Move::Previous:
        return QStringLiteral("没有上一页了");
    case Move::First:
        return QStringLiteral("当前已是首页");
    case Move::Last:
        return QStringLiteral("当前已是尾页");
    }
    return {};
}

void TOrderLogPages::Load(const QString& path) {
    // Clearing first means a file that fails to open leaves no records of the previous one.
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = file.readAll();
    if (all.isEmpty())
        return;
    for (const QByteArray& record : all.split('\n')) {
        QByteArray r = record;
        if (r.endsWith('\r'))
            r.chop(1);
        // Latin-1 maps each byte to one character and back, so PageLines recovers the exact stored
        // bytes.
        lines_ << QString::fromLatin1(r);
    }
    // A file ending in a separator has no record after it.
    if (all.endsWith('\n'))
        lines_.removeLast();
    // Reading starts on the last page, where the end of the file is.
    current_ = PageCount();
}

void TOrderLogPages::Clear() {
    lines_.clear();
    current_ = 0;
}

int TOrderLogPages::PageCount() const {
    // Rounds up: 250 lines give (250 + 99) / 100 = 3 pages, and no lines give 0.
    return int((lines_.size() + kLinesPerPage - 1) / kLinesPerPage);
}

QStringList TOrderLogPages::PageLines() const {
    QStringList out;
    if (current_ < 1)
        return out;
    // Page 3 starts at index 200; with 250 lines the loop ends at 249.
    const qsizetype from = qsizetype(current_ - 1) * kLinesPerPage;
    for (qsizetype i = from; i < lines_.size() && i < from + kLinesPerPage; ++i) {
        const QByteArray stored = lines_[i].toLatin1();
        const std::optional<QByteArray> clear = TToolKit::UnscrambleBytes(stored);
        out << (clear ? gbk::decode(*clear) : lines_[i]);
    }
    return out;
}

bool TOrderLogPages::MoveTo(Move move) {
    const int pages = PageCount();
    if (!Loaded())
        return false;
    switch (move) {
    case Move::Next:
        if (current_ >= pages)
            return false;
        ++current_;
        return true;
    case Move::Previous:
        if (current_ <= 1)
            return false;
        --current_;
        return true;
    case Move::First:
        if (current_ <= 1)
            return false;
        current_ = 1;
        return true;
    case Move::Last:
        if (current_ >= pages)
            return false;
        current_ = pages;
        return true;
    }
    return false;
}
