/*
 * Shows a log file page by page in a read-only text box. Each showing builds the path from
 * AccountDir and today_, and OpenLog keeps it in path_ and hands over to Refresh, which loads
 * pages_ and fills the captions and the text. The four page links are plain labels, so the event
 * filter turns mouse releases on them into MovePage calls. AccountDir has to be set before the
 * dialog is shown, because showEvent reads it at once.
 */
#include "ufrmLogView.h"

#include "DialogWidgets.h"
#include "uDialogSupport.h"

#include "comm/LogFiles.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The result only looks like a link. It does nothing until the constructor installs the event
// filter on it.
QLabel* linkLabel(const char* name, const char* text, QWidget* parent) {
    QLabel* label = NamedLabel(QString::fromLatin1(name), QString::fromUtf8(text), parent);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

// The pattern is translated with its %d still in place and the number goes in afterwards, so one
// dictionary entry serves every page number. An untranslated "共%d页" with 3 becomes "共3页".
QString formatted(const char* pattern, int number) {
    return TranslateText(QString::fromUtf8(pattern), kTransMsg).replace(QStringLiteral("%d"), QString::number(number));
}

} // namespace

// today_ holds a function, not a date, so each showing of a kept dialog asks for the day afresh.
TfrmLogView::TfrmLogView(QWidget* parent) : QDialog(parent), today_([] { return QDate::currentDate(); }) {
    setObjectName(QStringLiteral("frmLogView"));
    setWindowTitle(QStringLiteral("委托日志"));
    mmoLog_ = new QPlainTextEdit(this);
    mmoLog_->setObjectName(QStringLiteral("mmoLog"));
    mmoLog_->setReadOnly(true);
    mmoLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnRefresh_ = NamedButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), this);
    lblTotal_ = NamedLabel(QStringLiteral("lblTotal"), QStringLiteral("共0页"), this);
    lblCurrent_ = NamedLabel(QStringLiteral("lblCurrent"), QStringLiteral("当前第0页"), this);
    lblFirstPage_ = linkLabel("lblFirstPage", "首页", this);
    lblPageUp_ = linkLabel("lblPageUp", "上一页", this);
    lblPageDn_ = linkLabel("lblPageDn", "下一页", this);
    lblLastPage_ = linkLabel("lblLastPage", "尾页", this);
    btnOk_ = NamedButton(QStringLiteral("btnOk"), QStringLiteral("确定"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnRefresh_);
    bottom->addSpacing(12);
    bottom->addWidget(lblTotal_);
    bottom->addWidget(lblCurrent_);
    bottom->addSpacing(12);
    for (QLabel* l : {lblFirstPage_, lblPageUp_, lblPageDn_, lblLastPage_}) {
        bottom->addWidget(l);
        l->installEventFilter(this);
    }
    bottom->addStretch();
    bottom->addWidget(btnOk_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoLog_, 1);
    layout->addLayout(bottom);
    resize(760, 520);

    connect(btnRefresh_, &QPushButton::clicked, this, &TfrmLogView::Refresh);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmLogView::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    QDialog::showEvent(event);
    // The path is built only here. A dialog left open past midnight keeps the earlier day's file
    // on 刷新 and moves to the new one at its next showing.
    OpenLog(log_files::EntrustLogPath(AccountDir, today_()));
}

void TfrmLogView::closeEvent(QCloseEvent* event) {
    pages_.Clear();
    QDialog::closeEvent(event);
}

void TfrmLogView::OpenLog(const QString& path) {
    path_ = path;
    Refresh();
}

void TfrmLogView::Refresh() {
    // The text goes before the load, so a file that cannot be loaded leaves an empty box; the two
    // captions then keep their former numbers.
    mmoLog_->clear();
    pages_.Load(path_);
    if (!pages_.Loaded())
        return;
    lblTotal_->setText(formatted("共%d页", pages_.PageCount()));
    setCurrentCaption();
    showPage();
    // This must follow showPage, since the bar's maximum depends on the text just set.
    mmoLog_->verticalScrollBar()->setValue(mmoLog_->verticalScrollBar()->maximum());
}

void TfrmLogView::setCurrentCaption() {
    lblCurrent_->setText(formatted("当前第%d页", pages_.CurrentPage()));
}

void TfrmLogView::showPage() {
    mmoLog_->setPlainText(pages_.PageLines().join(u'\n'));
}

void TfrmLogView::MovePage(TOrderLogPages::Move move) {
    if (!pages_.Loaded())
        return; // nothing to page through: the labels may still show an earlier file
    // A refused move changes neither text nor captions; the user is told why and stays on the
    // page.
    if (!pages_.MoveTo(move)) {
        PromptService::instance().information(TOrderLogPages::RefusalText(move), QStringLiteral("操作提示"));
        return;
    }
    setCurrentCaption();
    showPage();
    QScrollBar* bar = mmoLog_->verticalScrollBar();
    // Only the jump to the last page lands at its end, like Refresh. The other moves start reading
    // at the top of the new page.
    bar->setValue(move == TOrderLogPages::Move::Last ? bar->maximum() : bar->minimum());
}

// Receives the events of the four link labels ahead of the labels themselves. Hovering recolours
// the text and lets the event travel on, while a left-button release is consumed by returning
// true.
bool TfrmLogView::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? Qt::blue : Qt::black);
        label->setPalette(palette);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            using Move = TOrderLogPages::Move;
            // The last page is the fallback branch, so a further label given this filter would
            // need its own case here.
            MovePage(label == lblFirstPage_ ? Move::First
                     : label == lblPageUp_  ? Move::Previous
                     : label == lblPageDn_  ? Move::Next
                                            : Move::Last);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
