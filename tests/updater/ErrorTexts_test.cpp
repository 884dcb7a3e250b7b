// System and network errors reach the user with a Chinese explanation.

#include "ErrorTexts.h"

#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

using namespace updrift;

namespace {

TEST(ErrorTexts, SystemErrorsAreExplainedWithTheSystemsTextKept) {
    struct Case {
        int code;
        const char* explained;
    } const cases[] = {
        {ENOSPC, "磁盘空间不足"},     {EACCES, "没有访问权限"}, {ETXTBSY, "程序文件正在运行中"},
        {EBUSY, "文件正被占用"},      {EROFS, "磁盘为只读"},    {ECONNREFUSED, "连接被拒绝"},
        {ENOENT, "文件或目录不存在"}, {EOVERFLOW, "系统错误"}, // one we do not explain
    };
    for (const Case& c : cases) {
        const QString text = SystemErrorText(c.code);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.explained))) << text.toStdString();
        // The bracketed part is built from qt_error_string at run time, so the check holds
        // whatever wording the system uses. For EOVERFLOW the general prefix stands before it.
        EXPECT_TRUE(text.endsWith(u'(' + qt_error_string(c.code) + u')')) << text.toStdString();
    }
}

// QFile gives the C library's text: it is recognised and explained.
TEST(ErrorTexts, AFileErrorFromQtIsExplained) {
    // The folder is missing too, so the open fails with ENOENT, whose explanation the table above
    // also expects.
    QFile missing(QStringLiteral("/nonexistent-folder/x"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    const QString text = ExplainSystemText(missing.errorString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("文件或目录不存在("))) << text.toStdString();
    EXPECT_TRUE(text.contains(missing.errorString()));
    // Text that matches no known error is not dropped: it is kept in brackets behind the general
    // prefix.
    EXPECT_EQ(ExplainSystemText(QStringLiteral("something odd")), QStringLiteral("系统错误(something odd)"));
}

TEST(ErrorTexts, NetworkAndSocketErrorsAreExplained) {
    EXPECT_EQ(NetworkErrorText(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused")),
              QStringLiteral("连接被拒绝,升级服务器未启动或地址端口有误(Connection refused)"));
    // Without a detail text the brackets are left out altogether, not written empty.
    EXPECT_EQ(NetworkErrorText(QNetworkReply::HostNotFoundError, {}), QStringLiteral("找不到升级服务器"));
    // For an unknown error just the prefix is checked, so the rest of the wording is free to
    // change.
    EXPECT_TRUE(
        NetworkErrorText(QNetworkReply::UnknownNetworkError, QStringLiteral("x")).startsWith(u"网络错误"));
    EXPECT_EQ(HttpStatusText(503), QStringLiteral("升级服务器应答错误(HTTP 503)"));
    // The same refusal reads differently here: a socket error speaks of the upgrade service, a
    // network reply of the upgrade server.
    EXPECT_EQ(SocketErrorText(QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused")),
              QStringLiteral("连接被拒绝,升级服务未启动或地址端口有误(Connection refused)"));
    EXPECT_TRUE(SocketErrorText(QAbstractSocket::UnknownSocketError, {}).startsWith(u"连接升级服务失败"));
}

} // namespace
