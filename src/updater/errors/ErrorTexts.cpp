/*
 * Turns error numbers and system texts into Chinese explanations for the user. The errno table is
 * used in two ways: by number, and by searching a finished text for the system's wording of each
 * listed error. Network and socket codes have tables of their own, searched by lookUp. These
 * explanations end in withDetail, which keeps the original text in brackets, while the HTTP text
 * carries just its status number. No call leaves state behind for the next.
 */
#include "ErrorTexts.h"

#include <cerrno>
#include <initializer_list>
#include <utility>

namespace updrift {

namespace {

// One row of the errno table. The text points to a literal, so a row owns nothing and the table
// can be constexpr.
struct Explained {
    int code;
    const char16_t* text;
};

// The errors a file or a connection of the updater meets in practice.
constexpr Explained kErrnoTexts[] = {
    {ENOSPC, u"磁盘空间不足"},
    {EDQUOT, u"超出磁盘配额"},
    {EACCES, u"没有访问权限"},
    {EPERM, u"操作不被允许"},
    {ENOENT, u"文件或目录不存在"},
    {EROFS, u"磁盘为只读"},
    {EEXIST, u"文件已存在"},
    {EISDIR, u"目标是一个目录"},
    {ENOTDIR, u"路径中有一项不是目录"},
    {ENOTEMPTY, u"目录不为空"},
    {ETXTBSY, u"程序文件正在运行中"},
    {EBUSY, u"文件正被占用"},
    {EIO, u"磁盘读写错误"},
    {ENAMETOOLONG, u"文件名太长"},
    {EXDEV, u"不能跨磁盘移动文件"},
    {EMFILE, u"打开的文件太多"},
    {ENFILE, u"系统打开的文件太多"},
    {ELOOP, u"符号链接层次太多"},
    {ECONNREFUSED, u"连接被拒绝,升级服务器未启动或地址端口有误"},
    {ECONNRESET, u"连接被升级服务器重置"},
    {ETIMEDOUT, u"连接超时"},
    {EHOSTUNREACH, u"无法到达升级服务器"},
    {ENETUNREACH, u"网络不可达"},
    {ENETDOWN, u"网络已断开"},
};

// Joins the two as "explanation(detail)". A detail that is blank or equal to the explanation is
// dropped, so neither empty brackets nor a doubled text appear.
QString withDetail(const QString& explanation, const QString& detail) {
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty() || trimmed == explanation)
        return explanation;
    return explanation + u'(' + trimmed + u')';
}

// The first row with the code wins; a code without a row gets the fallback.
QString lookUp(std::initializer_list<std::pair<int, const char16_t*>> table, int code,
               const char16_t* fallback) {
    for (const auto& [key, text] : table)
        if (key == code)
            return QString::fromUtf16(text);
    return QString::fromUtf16(fallback);
}

} // namespace

QString SystemErrorText(int errnoValue) {
    // Matching by number keeps the result independent of the language of the system's text. An
    // unlisted value such as EPIPE still gives the general explanation with the system's text in
    // brackets.
    for (const Explained& e : kErrnoTexts)
        if (e.code == errnoValue)
            return withDetail(QString::fromUtf16(e.text), qt_error_string(errnoValue));
    return withDetail(QStringLiteral("系统错误"), qt_error_string(errnoValue));
}

QString ExplainSystemText(const QString& systemText) {
    for (const Explained& e : kErrnoTexts) {
        // Only a text is left here, so each listed errno is turned back into its system text and
        // looked for inside the input. "Cannot write: No space left on device" contains the text
        // of ENOSPC and gets that row's explanation, with the whole input in brackets.
        const QString known = qt_error_string(e.code);
        // An empty text is contained in every string and would match whatever came in, so it is
        // skipped.
        if (!known.isEmpty() && systemText.contains(known, Qt::CaseInsensitive))
            return withDetail(QString::fromUtf16(e.text), systemText);
    }
    return withDetail(QStringLiteral("系统错误"), systemText);
}

QString NetworkErrorText(QNetworkReply::NetworkError code, const QString& detail) {
    using E = QNetworkReply::NetworkError;
    // The numbers hold only within QNetworkReply: 2 is a closed remote host here but an unknown
    // host among the socket errors, so the two tables cannot be merged.
    const QString text = lookUp(
        {
            {E::ConnectionRefusedError, u"连接被拒绝,升级服务器未启动或地址端口有误"},
            {E::RemoteHostClosedError, u"升级服务器关闭了连接"},
            {E::HostNotFoundError, u"找不到升级服务器"},
            {E::TimeoutError, u"连接升级服务器超时"},
            // A transfer that stays silent past its time-out ends as cancelled.
            {E::OperationCanceledError, u"升级服务器长时间没有应答,下载已中止"},
            {E::SslHandshakeFailedError, u"安全连接失败,升级服务器的证书未通过验证"},
            {E::TemporaryNetworkFailureError, u"网络暂时不可用"},
            {E::NetworkSessionFailedError, u"网络连接中断"},
            {E::TooManyRedirectsError, u"升级服务器的转向次数太多"},
            {E::InsecureRedirectError, u"升级服务器转向了不安全的地址"},
            {E::ProxyConnectionRefusedError, u"代理服务器拒绝连接"},
            {E::ProxyConnectionClosedError, u"代理服务器关闭了连接"},
            {E::ProxyNotFoundError, u"找不到代理服务器"},
            {E::ProxyTimeoutError, u"连接代理服务器超时"},
            {E::ProxyAuthenticationRequiredError, u"代理服务器要求身份验证"},
            {E::ContentAccessDenied, u"升级服务器拒绝访问该文件"},
            {E::ContentNotFoundError, u"升级服务器上没有该文件"},
            {E::AuthenticationRequiredError, u"升级服务器要求身份验证"},
            {E::ContentReSendError, u"请求无法重新发送"},
            {E::InternalServerError, u"升级服务器内部错误"},
            {E::ServiceUnavailableError, u"升级服务暂时不可用"},
            {E::ProtocolUnknownError, u"不支持的下载地址协议"},
            {E::ProtocolInvalidOperationError, u"升级服务器不支持该请求"},
            {E::ProtocolFailure, u"升级服务器的应答无法识别"},
        },
        code, u"网络错误");
    return withDetail(text, detail);
}

QString HttpStatusText(int status) {
    return QStringLiteral("升级服务器应答错误(HTTP %1)").arg(status);
}

QString SocketErrorText(QAbstractSocket::SocketError code, const QString& detail) {
    using E = QAbstractSocket::SocketError;
    const QString text = lookUp(
        {
            {E::ConnectionRefusedError, u"连接被拒绝,升级服务未启动或地址端口有误"},
            {E::RemoteHostClosedError, u"升级服务关闭了连接"},
            {E::HostNotFoundError, u"找不到升级服务的主机"},
            {E::SocketTimeoutError, u"连接升级服务超时"},
            {E::NetworkError, u"网络错误,连接中断"},
            {E::SocketResourceError, u"系统资源不足,无法建立连接"},
            {E::SocketAccessError, u"没有建立连接的权限"},
            {E::ProxyConnectionRefusedError, u"代理服务器拒绝连接"},
            {E::ProxyNotFoundError, u"找不到代理服务器"},
        },
        code, u"连接升级服务失败");
    return withDetail(text, detail);
}

} // namespace updrift
