/*
 * Runs the trade login in two worker stages. ConnectTradeServer configures the client on the
 * calling thread, then a worker connects it and polls until it reports ready; the completion marks
 * the link ready in the routing and calls RequestLogin, which sends the login on a second worker
 * and applies its answer. This object and the running stages share the client through a shared
 * pointer, so DisconnectTrade can let go of it while a worker still uses it. When the client
 * exists and its link is ready, the first stage is skipped.
 */
#include "mainwin/TradeConnection.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <charconv>
#include <thread>

namespace {

const QString kConnectKey = QStringLiteral("trade-login-connect");
const QString kLoginKey = QStringLiteral("trade-login-request");
// The two values written to TradeLinkState here. Only kLinkReady is tested for, so any other state
// leads to a full connect.
constexpr int kLinkReady = 1;
constexpr int kLinkDown = 3;

// The fourth dot-separated part of a version as a number; -1 when it is none.
long long fourthPart(const QString& version) {
    const QByteArray part = version.section(QLatin1Char('.'), 3, 3).trimmed().toLatin1();
    long long value = -1;
    const auto [end, ec] = std::from_chars(part.constData(), part.constData() + part.size(), value);
    // The end check refuses trailing characters: "230b" parses as 230 but stops before the "b" and
    // so counts as no number.
    return ec == std::errc() && end == part.constData() + part.size() ? value : -1;
}

// Sleeps in short steps, so that a stop (abandoned attempt, shutdown) ends the polls soon.
void sleepUnlessStopped(int ms, std::stop_token stop) {
    for (int slept = 0; slept < ms && !stop.stop_requested(); slept += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

TTradeConnection::TTradeConnection(TCommContext context, WaitedRequest& runner, QString clientIniPath,
                                   std::function<TProxyInfo()> proxy, QString exeVersion)
    : context_(std::move(context)), runner_(runner), clientIniPath_(std::move(clientIniPath)),
      proxy_(std::move(proxy)), exeVersion_(std::move(exeVersion)) {}

TTradeConnection::~TTradeConnection() {
    // The connect completion captures this object, so it must not run once the object is gone.
    Abandon();
}

bool TTradeConnection::IsBusy() const {
    return runner_.IsBusy(kConnectKey) || runner_.IsBusy(kLoginKey);
}

void TTradeConnection::Abandon() {
    runner_.Abandon(connectId_);
    runner_.Abandon(loginId_);
}

void TTradeConnection::writeLog(const QString& text) {
    if (context_.mainWindow)
        context_.mainWindow->WriteLog(0, text);
}

bool TTradeConnection::ConnectTradeServer() {
    if (IsBusy())
        return false;
    TCommRouting* routing = context_.routing;
    // Taken before comm_ is filled and captured by value, because the worker can no longer tell a
    // new client from a reused one.
    const bool fresh = !comm_;
    if (!fresh && routing && routing->TradeLinkState == kLinkReady) {
        RequestLogin();
        return true;
    }
    if (fresh)
        comm_ = std::make_shared<TFuturesK3Comm>(context_);
    // The configuration reads the session on the GUI thread; the connect and the polls
    // wait on a worker.
    comm_->SetTradeConfig(context_.session->operatorRecord(), proxy_ ? proxy_() : TProxyInfo{});
    // The worker holds its own reference and never touches comm_, which the GUI thread may reset
    // meanwhile.
    std::shared_ptr<TFuturesK3Comm> comm = comm_;
    connectId_ = runner_.Start<ConnectOutcome>(
        kConnectKey,
        [comm, fresh](std::stop_token stop) {
            ConnectOutcome out;
            comm->CreateTradeConnection();
            out.connectResult = comm->ConnectTrade(stop);
            // A non-zero result ends the stage before the polls. ready stays false, so no login
            // follows.
            if (out.connectResult != 0) {
                // A new client says why in the log; a retry of an old one ends silently.
                if (fresh)
                    out.failureText = comm->GetTradeErrorText(out.connectResult);
                out.logConnectFailure = fresh;
                return out;
            }
            // The first poll comes at once and each failed one is followed by a wait, the last one
            // included: 11 polls with 500 ms each make about 5.5 seconds before the stage gives
            // up.
            for (int poll = 0; poll < kReadyPolls && !stop.stop_requested(); ++poll) {
                if (comm->IsTradeReady()) {
                    out.ready = true;
                    break;
                }
                sleepUnlessStopped(kPollIntervalMs, stop);
            }
            const int lastError = comm->GetTradeLastError();
            // Unlike a failed connect, an error found after the polls is logged for a reused
            // client too. Polls that run out with error 0 leave nothing to log.
            if (!out.ready && lastError != 0) {
                out.logConnectFailure = true;
                out.failureText = comm->GetTradeErrorText(lastError);
            }
            return out;
        },
        [this](ConnectOutcome out) {
            if (out.logConnectFailure)
                writeLog(QStringLiteral("连接服务器失败:") + out.failureText);
            if (!out.ready)
                return; // the login dialog's time-out ends the attempt
            // Set before the login goes out, so that another attempt with this client goes
            // straight to RequestLogin while the state stays ready.
            if (context_.routing)
                context_.routing->TradeLinkState = kLinkReady;
            RequestLogin();
        });
    return connectId_ != 0;
}

TLoginOptions TTradeConnection::ReadLoginOptions(IniFile& ini, Session& session, const QString& exeVersion) {
    TLoginOptions options;
    const QString moveHint = ini.readString("Param", "MoveHint");
    const bool cfmmcAutoLogin = ini.readBool("CFMMC", "AutoLogin", false);
    const long long queryType = ini.readInteger("MonthBill", "QueryType", 1);
    // The three values are read beforehand, so the update callback only assigns and does no file
    // access.
    session.updateOperator([&](TROperator& op) {
        op.MoveHint = moveHint;
        op.CfmmcAutoLogin = cfmmcAutoLogin;
        // A missing QueryType reads as 1 and is stored as 2; any other number, such as 0 or 2, is
        // stored as 0.
        op.MonthBillQueryType = queryType == 1 ? 2 : 0;
    });
    const QString flags = TToolKit::UnscrambleText(ini.readString("Param", "CommFiled"));
    // A text shorter than four characters leaves the remaining flags false: "101" gives true,
    // false, true, false.
    for (int i = 0; i < 4; ++i)
        options.CommFlags[i] = i < flags.size() && flags[i] == QLatin1Char('1');
    const QString remark = ini.readString("Param", QStringLiteral("转帐提示信息"));
    if (!remark.trimmed().isEmpty())
        options.TransferRemark = QString(remark).replace(QLatin1Char('^'), QLatin1Char('\n'));
    const QString lastTip = ini.readString("Param", "LastTipVer", QStringLiteral("6.1.3.230"));
    if (!exeVersion.isEmpty() && fourthPart(exeVersion) > fourthPart(lastTip)) {
        ini.writeString("Param", "LastTipVer", exeVersion);
        options.NewVersionNotes = true;
    }
    options.PriceHeightNoLimit = ini.readString("Common", "PriceHeightNoLimit") == QLatin1String("1");
    return options;
}

void TTradeConnection::RequestLogin() {
    Session& session = *context_.session;
    {
        IniFile ini(clientIniPath_);
        options_ = ReadLoginOptions(ini, session, exeVersion_);
    }
    // Fetched after ReadLoginOptions, so the copy includes the values just stored in the operator
    // record.
    const TROperator op = session.operatorRecord();
    session.updateLoginInfo([&](TLoginInfo& login) {
        gbk::toField(login.Station, sizeof login.Station, op.ClientIP + QLatin1Char(';') + op.MacAddress);
    });
    // Copied after the update so that it carries the new Station. The worker gets this copy and
    // does not read the session.
    const TLoginInfo login = session.loginInfo();
    std::shared_ptr<TFuturesK3Comm> comm = comm_;
    // Carries the status and the answer from the worker to the completion as one shared object,
    // since the answer is filled on one thread and applied on another.
    struct Sent {
        TSendResult result;
        TWaitedAnswer answer;
    };
    loginId_ = runner_.Start<std::shared_ptr<Sent>>(
        kLoginKey,
        [comm, login](std::stop_token) {
            auto sent = std::make_shared<Sent>();
            // Statuses -1 and 1 post the refusal to the login-result receiver themselves.
            sent->result = comm->SendLoginUnapplied(login, sent->answer);
            return sent;
        },
        [comm](std::shared_ptr<Sent> sent) {
            // The login answer's handlers run on the GUI thread.
            if (sent->result.Status == TSendStatus::Answered)
                comm->ApplyAnswer(200, sent->answer);
        });
}

void TTradeConnection::DisconnectTrade() {
    // Comes first, so that no completion of the old attempt can mark the link ready or start a
    // login after comm_ is gone.
    Abandon();
    if (comm_) {
        comm_->CloseTrade();
        // A worker that still holds the client keeps it until it ends.
        comm_.reset();
    }
    // The next attempt waits for a ready channel again before it sends the login.
    if (context_.routing)
        context_.routing->TradeLinkState = kLinkDown;
}
