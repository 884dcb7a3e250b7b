#pragma once
// The reply processor: applies every answer of the trade channel by its function number.
// It holds the catalogue of handled numbers with their report texts and the table of
// registered handlers; the handlers themselves live with the state they change and
// register here. Answers of numbers outside the catalogue, or without a registered
// handler, change nothing and show nothing.
//
// Threading: GUI thread only (the answer thread hands over, the waited senders run there).

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <map>

class IMainWindowLink;
class TBizUnpacker;

// How a handler reports: the status line (kind 0 error, 1 information), the status line
// emptied, the order-hint line (with the receive time in front), or nothing.
enum class TReportForm { None, StatusLine, StatusLineEmptied, HintLine };

struct TReplyCatalogueEntry {
    int FuncNo;
    const char* Handler;     // the handler's name, for logs and tests
    TReportForm SuccessForm; // what a successful answer reports
    const char* SuccessText; // shown as is (translated as a message); may be empty
    TReportForm FailureForm;
    const char* FailureText; // followed by the server error unless FailureWithError is false
    bool FailureWithError;
};

// One answer as a handler receives it. The unpacker stands on the first row of the first
// dataset and belongs to the caller.
struct TReplyAnswer {
    int FuncNo = 0;
    int Status = 0;
    TBizUnpacker& Unpacker;
    QString RecvTime;    // "HH:MM:SS ZZZ ->" from the answer thread; empty from a waited send
    int RouteMarker = 0; // tag 12 as the answer echoed it (0 when the request had none)
};

class TProcessRecvData {
public:
    using Handler = std::function<void(TReplyAnswer& answer)>;

    explicit TProcessRecvData(IMainWindowLink& mainWindow);

    static const TReplyCatalogueEntry* CatalogueEntry(int funcNo);
    static int CatalogueSize();

    // False for a number outside the catalogue (such answers are ignored by definition).
    bool RegisterHandler(int funcNo, Handler handler);
    void UnregisterHandler(int funcNo);
    bool HasHandler(int funcNo) const;

    // Selects the handler and runs it. False when nothing ran, or when the handler threw
    // (what it wrote before the exception stays).
    bool ProcessRecvData(int funcNo, int status, const QString& recvTime, TBizUnpacker& unpacker,
                         int routeMarker = 0);
    // The answer thread's entry: reads the body with the version its first byte names.
    // A body that cannot be opened ends the answer (false).
    bool ProcessAnswerBody(int funcNo, int status, const QString& recvTime, QByteArrayView body,
                           int routeMarker = 0);

    // The server error of a failed answer: error_no translated as a server error with the
    // trimmed error_info as default; without a translation the error_info, or error_no
    // when error_info is empty.
    static QString ServerErrorText(TBizUnpacker& unpacker);
    // The catalogue's texts of an answer, translated, the server error appended.
    QString FailureText(int funcNo, TBizUnpacker& unpacker) const;
    QString SuccessText(int funcNo) const;

    // The reports of the catalogue, in the form it gives for the number.
    void ReportFailure(const TReplyAnswer& answer);
    void ReportSuccess(const TReplyAnswer& answer);
    // Report form 4: an error-kind report with an empty text.
    void ClearStatusLine();
    // The hint line with the receive time in front.
    void ShowHint(int kind, const QString& recvTime, const QString& text);
    // The receive time as the answer of funcNo shows it: orders, cancellations and cancel-all
    // put it in front of their texts; every other answer shows its text alone.
    static QString ShownReceiveTime(int funcNo, const QString& recvTime);
    // An answer whose body cannot be read: logged, and shown as an error where the answer
    // would have reported its failure (hint line or status line).
    void ReportUnreadable(int funcNo, const QString& recvTime);

    IMainWindowLink& MainWindow() const { return mainWindow_; }

private:
    void report(TReportForm form, bool error, const QString& recvTime, const QString& text);

    IMainWindowLink& mainWindow_;
    std::map<int, Handler> handlers_;
};
