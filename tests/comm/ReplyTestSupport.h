/*
 * Lets a test feed a handler an answer in packed form and then compare what the handler did with
 * plain text lines. An answer is built from field names and rows, packed to bytes, and opened
 * again by a reader in RunAnswer, so handlers decode it through the codec. The recording classes
 * each keep a reference to a CallLog; giving them the same one puts calls to different interfaces
 * into one sequence. That log must outlive them. Posted window messages take another path and
 * become visible once events are delivered.
 */
#pragma once
// Shared pieces of the reply-handler tests: answers built with the codec, a receiver that
// records the window messages posted to it, and recording stand-ins for the main window,
// its account services, the login sink and the requests the answers send.

#include "AnswerBuilder.h"
#include "comm/IAccountRequests.h"
#include "comm/IAccountServiceSink.h"
#include "comm/ILoginSink.h"
#include "comm/IMainWindowLink.h"
#include "comm/WindowMessages.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacketImpl.h"

#include <QCoreApplication>
#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A version-1 answer body with the given fields and rows (each row one text per field).
inline QByteArray PackAnswer(const QStringList& fields, const std::vector<QStringList>& rows) {
    // The field list is declared before any value is set. row() is called between rows, so three
    // rows need two calls, and with no rows the body holds just what empty(fields) made.
    AnswerBuilder answer(0);
    answer.empty(fields);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            answer.row();
        // value(i) gives an empty text past the end of a row, so a short row is filled up with
        // empty fields. Texts beyond the field list are ignored.
        for (int i = 0; i < fields.size(); ++i)
            answer.with(fields[i].toLatin1().constData(), rows[r].value(i));
    }
    return answer.body();
}

// A failure is packed as an ordinary one-row answer whose two fields carry the error number and
// text.
inline QByteArray ErrorAnswer(const QString& errorNo, const QString& errorInfo) {
    return PackAnswer({"error_no", "error_info"}, {{errorNo, errorInfo}});
}

// One answer as a handler receives it: status and an opened reader.
struct TestAnswer {
    // 0 from Ok and -1 from Failed; handed to the processor next to the body.
    int Status = 0;
    QByteArray Body;
};

inline TestAnswer Ok(const QStringList& fields, const std::vector<QStringList>& rows) {
    return {0, PackAnswer(fields, rows)};
}
inline TestAnswer Failed(const QString& errorNo, const QString& errorInfo) {
    // A failed answer shows itself twice, by the negative status and by the error fields in its
    // body.
    return {-1, ErrorAnswer(errorNo, errorInfo)};
}

// Records the window messages posted to it (delivered by deliver()).
class MessageRecorder : public QObject {
public:
    struct Message {
        int number;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Message> messages;

    // Posted events wait in the thread's queue, so call this before looking at messages. It needs
    // no running event loop, and it delivers the events of other receivers in this thread too.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    // Gives the values in order of arrival and keeps repeated ones, so a test can check both order
    // and number.
    std::vector<std::intptr_t> lParams(int number) const {
        std::vector<std::intptr_t> out;
        for (const Message& m : messages)
            if (m.number == number)
                out.push_back(m.lParam);
        return out;
    }

protected:
    bool event(QEvent* e) override {
        // Any event type strictly between User and MaxUser is taken for a window message. The cast
        // is not checked, so other custom events must not be posted to this object.
        if (e->type() > QEvent::User && e->type() < QEvent::MaxUser) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            messages.push_back({m->message(), m->wParam(), m->lParam()});
            return true;
        }
        return QObject::event(e);
    }
};

// Everything the stand-ins are told, in order, as "call(argument)" lines.
struct CallLog {
    QStringList calls;
    void add(const QString& call) { calls << call; }
    // Matches by prefix: "QueryTransferRecords" also counts "QueryTransferRecordsPage(5)". Include
    // the opening bracket to count one call with arguments.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                ++n;
        return n;
    }
};

class RecordingMainWindow : public IMainWindowLink {
public:
    explicit RecordingMainWindow(CallLog& log) : log_(log) {}
    void ShowReturnMsg(int kind, const QString& text) override {
        log_.add(QStringLiteral("status(%1,%2)").arg(kind).arg(text));
    }
    void ShowHintMsg(int kind, const QString& text) override {
        log_.add(QStringLiteral("hint(%1,%2)").arg(kind).arg(text));
    }
    void WriteLog(int kind, const QString& text) override {
        log_.add(QStringLiteral("log(%1,%2)").arg(kind).arg(text));
    }
    // This call, the two after it and QueryFundForProfitModule leave no line, so a test cannot
    // tell from the log that they were made.
    void LinkStateChanged(TLinkKind, bool) override {}
    void PlayLinkAlert(const QString&) override {}
    void StartReconnect() override {}
    void QueryFund() override { log_.add(QStringLiteral("QueryFund")); }
    void QueryFundForProfitModule() override {}
    void OnUnifiedAuthFail(const QString& text) override {
        log_.add(QStringLiteral("UnifiedAuthFail(%1)").arg(text));
    }

private:
    CallLog& log_;
};

class RecordingAccountSink : public IAccountServiceSink {
public:
    explicit RecordingAccountSink(CallLog& log) : log_(log) {}
    // Not owned. Null stands for a dialog that does not exist; dialogShowing is set separately, so
    // a dialog that exists but is hidden can be tested as well.
    QObject* dialog = nullptr; // the appointment dialog, when it exists
    bool dialogShowing = false;

    void ClearBankCombo() override { log_.add(QStringLiteral("ClearBankCombo")); }
    void AddBankAccount(const QString& line) override {
        log_.add(QStringLiteral("AddBankAccount(%1)").arg(line));
    }
    void RequeryFund() override { log_.add(QStringLiteral("RequeryFund")); }
    void QueryTransferRecords() override { log_.add(QStringLiteral("QueryTransferRecords")); }
    void QueryTransferRecordsPage(const QString& position) override {
        log_.add(QStringLiteral("QueryTransferRecordsPage(%1)").arg(position));
    }
    // The reader's current record number is logged too, which shows where the handler left the
    // reader: "(3,next,1)" means three records, a later page, and record number 1.
    void FillBankRequestGrid(TBizUnpacker& u, bool firstPage) override {
        log_.add(QStringLiteral("FillBankRequestGrid(%1,%2,%3)")
                     .arg(u.GetRecordCount())
                     .arg(QLatin1String(firstPage ? "first" : "next"))
                     .arg(u.RecNo()));
    }
    void SetFundPassPanel(bool show) override {
        log_.add(QStringLiteral("SetFundPassPanel(%1)").arg(int(show)));
    }
    void RefreshBankPage() override { log_.add(QStringLiteral("RefreshBankPage")); }
    QObject* AppointmentDialog() override { return dialog; }
    bool AppointmentDialogShowing() override { return dialogShowing; }
    void AddAppointmentDialogBank(int list, const QString& no, const QString& account,
                                  const QString& name) override {
        // The first arg() fills %1. The three-text form then fills %2 to %4 in one pass, so a
        // percent sequence inside a bank name is not taken for a placeholder.
        log_.add(QStringLiteral("DialogBank(%1,%2,%3,%4)").arg(list).arg(no, account, name));
    }
    void AddAppointmentBank(const QString& line) override {
        log_.add(QStringLiteral("AddAppointmentBank(%1)").arg(line));
    }
    void FillAppointmentGrid(TBizUnpacker& u) override {
        log_.add(QStringLiteral("FillAppointmentGrid(%1)").arg(u.GetRecordCount()));
    }
    void AppendBillText(const QString& chunk) override {
        log_.add(QStringLiteral("AppendBillText(%1)").arg(chunk));
    }
    void QueryBill(const QString& position) override {
        log_.add(QStringLiteral("QueryBill(%1)").arg(position));
    }
    void OnChangePasswordReply(bool success, const QString& text) override {
        // Flags are logged as numbers, so a success with text "ok" reads
        // "OnChangePasswordReply(1,ok)".
        log_.add(QStringLiteral("OnChangePasswordReply(%1,%2)").arg(int(success)).arg(text));
    }
    void MarkPasswordChanged() override { log_.add(QStringLiteral("MarkPasswordChanged")); }
    void OnAgentGroupReply(TBizUnpacker& u, bool failed) override {
        log_.add(QStringLiteral("OnAgentGroupReply(%1,%2)").arg(u.GetRecordCount()).arg(int(failed)));
    }

private:
    CallLog& log_;
};

class RecordingLoginSink : public ILoginSink {
public:
    explicit RecordingLoginSink(CallLog& log) : log_(log) {}
    void ShowNotices() override { log_.add(QStringLiteral("ShowNotices")); }
    void OpenCfmmcSite(int mode) override { log_.add(QStringLiteral("OpenCfmmcSite(%1)").arg(mode)); }
    void OnUnifiedAuthReply(TBizUnpacker& u) override {
        log_.add(QStringLiteral("UnifiedAuthReply(%1)").arg(u.GetRecordCount()));
    }
    void SetBillDayDate(const QDate& date) override {
        log_.add(QStringLiteral("SetBillDayDate(%1)").arg(date.toString(Qt::ISODate)));
    }
    void TradeCodesLoaded() override { log_.add(QStringLiteral("TradeCodesLoaded")); }

private:
    CallLog& log_;
};

// Answers the agent-group query with groupAnswer (none when it is unset).
class RecordingRequests : public IAccountRequests {
public:
    explicit RecordingRequests(CallLog& log) : log_(log) {}
    // Stays set after use: each query opens a new reader on the same body, so repeated queries get
    // the same answer.
    std::optional<TestAnswer> groupAnswer;

    std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result) override {
        log_.add(QStringLiteral("SendQueryAgentGroup"));
        if (!groupAnswer) {
            // Without an answer the caller gets a null reader and must look at Status first;
            // AnswerStatus is left as it was.
            result->Status = TSendStatus::NoAnswer;
            return nullptr;
        }
        // Answered means that a reply arrived, even a failed one. Whether it succeeded is told by
        // AnswerStatus, for example -1 from Failed.
        result->Status = TSendStatus::Answered;
        result->AnswerStatus = groupAnswer->Status;
        auto reader = std::make_unique<TBiz1Unpacker>();
        reader->Open(groupAnswer->Body);
        return reader;
    }

private:
    CallLog& log_;
};

// Runs one answer through the processor as the answer thread's hand-over does.
inline bool RunAnswer(TProcessRecvData& processor, int funcNo, const TestAnswer& answer) {
    // The reader is destroyed when this function returns, so a handler must take what it needs
    // during the call and keep no reference to it.
    TBiz1Unpacker reader;
    reader.Open(answer.Body);
    return processor.ProcessRecvData(funcNo, answer.Status, QString(), reader);
}
