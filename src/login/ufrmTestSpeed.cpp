/*
 * Races TCP connects to the configured sites and shows the outcomes in a grid whose row numbers
 * match the indexes of entries_. LoadServers has to fill both before StartTest, which opens the
 * sockets and starts two timers. An outcome, whether from a socket signal or from the time limit,
 * goes through ShowResult, where the entry's connecting flag lets the first one in and turns later
 * ones away. ChooseFastest can be called at any moment, even during a test, and works with the
 * times known by then.
 */
#include "login/ufrmTestSpeed.h"

#include "foundation/ui/uTranslateForm.h"
#include "login/SiteLines.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kConnecting = QStringLiteral("正在连接...");
const QString kConnected = QStringLiteral("连接成功");
const QString kFailed = QStringLiteral("连接失败");
const QString kNoSpeed = QStringLiteral(">99999(ms)");
// The order must match the header labels and the column count of 4 given to the grid in the
// constructor.
enum Column { ColNo, ColServer, ColState, ColSpeed };
} // namespace

TfrmTestSpeed::TfrmTestSpeed(QString clientIniPath, QWidget* parent)
    : QDialog(parent), clientIni_(std::move(clientIniPath)) {
    setObjectName(QStringLiteral("frmTestSpeed"));
    setWindowTitle(QStringLiteral("站点连通性测试"));
    auto* root = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("AdvGridServerList"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("服务器"), QStringLiteral("状态"), QStringLiteral("速度")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setSectionResizeMode(ColServer, QHeaderView::Stretch);
    grid_->setColumnWidth(ColNo, 50);
    grid_->setColumnWidth(ColState, 90);
    grid_->setColumnWidth(ColSpeed, 100);
    root->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    btnTest_ = new QPushButton(QStringLiteral("重新测试"), this);
    btnTest_->setObjectName(QStringLiteral("btnTest"));
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnTest_);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    root->addLayout(buttons);
    resize(460, 260);

    // Two timers watch a test: tmrEnable_ polls once a second until no connect is pending and then
    // frees the test button, while tmrLimit_ fires once to fail the sites that have not answered.
    tmrEnable_ = new QTimer(this);
    tmrEnable_->setObjectName(QStringLiteral("tmrEnable"));
    tmrEnable_->setInterval(1000);
    tmrLimit_ = new QTimer(this);
    tmrLimit_->setSingleShot(true);
    connect(tmrEnable_, &QTimer::timeout, this, &TfrmTestSpeed::checkDone);
    connect(tmrLimit_, &QTimer::timeout, this, [this] {
        for (int i = 0; i < entries_.size(); ++i) {
            if (entries_[i].connecting)
                ShowResult(i, false);
        }
    });
    connect(btnTest_, &QPushButton::clicked, this, &TfrmTestSpeed::StartTest);
    // The choice is made before accept(), so Result() is already right when the caller learns that
    // the dialog was accepted.
    auto ok = [this] {
        ChooseFastest();
        accept();
    };
    connect(btnOK_, &QPushButton::clicked, this, ok);
    // A double click chooses the fastest site, not the clicked one.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, ok);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs while entries_ still exists; the base class deletes the child sockets only after the
// members are gone.
TfrmTestSpeed::~TfrmTestSpeed() {
    dropSockets();
}

void TfrmTestSpeed::dropSockets() {
    for (Entry& e : entries_) {
        if (e.socket) {
            // Disconnected before abort(), so that no late signal reaches ShowResult with an index
            // that may by then belong to another site or a newer test.
            e.socket->disconnect(this);
            e.socket->abort();
            e.socket->deleteLater();
            e.socket = nullptr;
        }
    }
}

void TfrmTestSpeed::LoadServers() {
    if (!QFileInfo::exists(clientIni_))
        return;
    // Has to come before clear(): the entries hold the only pointers through which the old sockets
    // can be disconnected and dropped.
    dropSockets();
    entries_.clear();
    for (const QString& line : site_lines::Read(IniFile(clientIni_))) {
        Entry e;
        e.line = line;
        entries_.append(e);
    }
    if (entries_.isEmpty())
        return;
    grid_->setRowCount(int(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i) {
        grid_->setItem(i, ColNo, new QTableWidgetItem(QString::number(i + 1)));
        // A site line holds the name in field 0, the address in field 1 and the port in field 2;
        // StartTest reads the other two.
        grid_->setItem(i, ColServer, new QTableWidgetItem(site_lines::Field(entries_[i].line, 0)));
        auto* state = new QTableWidgetItem(kConnecting);
        state->setForeground(QColor(0, 0, 255));
        grid_->setItem(i, ColState, state);
        grid_->setItem(i, ColSpeed, new QTableWidgetItem(kNoSpeed));
    }
}

void TfrmTestSpeed::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored
    // after being minimized, and must not restart the test.
    if (event->spontaneous())
        return;
    TranslateForm(this, QStringLiteral("SQuillmark"));
    StartTest();
}

// accept() and reject() both end here, so timers and pending connects stop whichever way the
// dialog is closed. The measured times stay in entries_.
void TfrmTestSpeed::done(int result) {
    tmrEnable_->stop();
    tmrLimit_->stop();
    dropSockets();
    QDialog::done(result);
}

bool TfrmTestSpeed::Running() const {
    for (const Entry& e : entries_) {
        if (e.connecting)
            return true;
    }
    return false;
}

// Needs the rows made by LoadServers, as the grid items are used without a null check; with no
// sites loaded it does nothing. A repeated call drops the previous sockets and times and starts
// afresh.
void TfrmTestSpeed::StartTest() {
    if (entries_.isEmpty())
        return;
    dropSockets();
    fastest_ = 0;
    for (int i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.ms = kNoResult;
        // Set before connectToHost: ShowResult ignores an entry that is not connecting, so an
        // error raised at once would otherwise be lost.
        e.connecting = true;
        e.socket = new QTcpSocket(this);
        // The index is captured, not a reference to the entry, and ShowResult checks it against
        // the list again.
        connect(e.socket, &QTcpSocket::connected, this, [this, i] { ShowResult(i, true); });
        connect(e.socket, &QTcpSocket::errorOccurred, this, [this, i] { ShowResult(i, false); });
        grid_->item(i, ColState)->setText(kConnecting);
        grid_->item(i, ColState)->setForeground(QColor(0, 0, 255));
        grid_->item(i, ColSpeed)->setText(kNoSpeed);
        const std::optional<int> port = site_lines::ParsePort(site_lines::Field(e.line, 2).trimmed());
        // Started right before the connect, so that preparing the socket and the row does not
        // count. A host name lookup would be part of the time.
        e.started.start();
        // A port that cannot be read does not skip the site: 8001 is tried instead.
        e.socket->connectToHost(site_lines::Field(e.line, 1).trimmed(), quint16(port.value_or(8001)));
    }
    btnTest_->setEnabled(false);
    tmrEnable_->start();
    tmrLimit_->start(kConnectLimitMs);
}

void TfrmTestSpeed::ShowResult(int index, bool connected) {
    if (index < 0 || index >= entries_.size() || !entries_[index].connecting)
        return;
    Entry& e = entries_[index];
    e.connecting = false;
    // Taken before the socket is torn down, so the cleanup does not add to the measured time.
    const qint64 elapsed = e.started.elapsed();
    if (e.socket) {
        e.socket->disconnect(this);
        e.socket->abort();
        // This can run inside a signal of the same socket, so the object must outlive the call;
        // deleteLater() removes it once control is back in the event loop.
        e.socket->deleteLater();
        e.socket = nullptr;
    }
    // A connect reported late, for instance after a busy event loop, still fails: 5000 ms passes,
    // 5001 ms does not. Its ms then stays at kNoResult.
    connected = connected && elapsed <= kConnectLimitMs;
    QTableWidgetItem* state = grid_->item(index, ColState);
    state->setText(connected ? kConnected : kFailed);
    state->setForeground(connected ? QColor(0, 128, 0) : QColor(255, 0, 0));
    if (connected) {
        e.ms = int(elapsed);
        grid_->item(index, ColSpeed)
            ->setText(e.ms >= 1 ? QStringLiteral("=%1(ms)").arg(e.ms) : QStringLiteral("<1(ms)"));
    }
}

void TfrmTestSpeed::checkDone() {
    if (Running())
        return;
    btnTest_->setEnabled(true);
    tmrEnable_->stop();
}

// Starts from fastest_, which StartTest resets to 0, and moves only to a strictly smaller time.
// Times of 40, 25 and 25 ms give index 1 and so Result() 2. Pending and failed sites hold
// kNoResult and lose to any connected one. With an empty list the loop is skipped and the result
// is 1.
void TfrmTestSpeed::ChooseFastest() {
    int best = entries_.isEmpty() ? 0 : qBound(0, fastest_, int(entries_.size()) - 1);
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].ms < entries_[best].ms)
            best = i;
    }
    fastest_ = best;
    result_ = best + 1;
}
