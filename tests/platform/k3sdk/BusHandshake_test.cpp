// The client's handshake against a scripted peer that speaks the documented frames byte
// by byte, so that a peer which breaks the protocol on purpose can be played.

#include "BusFixture.h"
#include "ScriptedPeer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace k3sdk;

namespace {

constexpr std::uint8_t kChallenge = 2, kProof = 3, kWelcome = 4;

QByteArray hmac(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

} // namespace

// A peer that saw one good session must not be able to pass the next handshake by playing
// that session's Welcome again: the proof is bound to the nonces of the session it ends.
TEST(BusHandshake, StaleNoncesAreNotReusedSoAReplayedWelcomeIsRefused) {
    const QByteArray pwd = "s3cret-Comm", login = "8001_H_1";
    QByteArray recordedWelcome;
    ScriptedPeer peer({
        [&](int fd) { // the real server
            std::uint8_t type = 0;
            QByteArray payload;
            ASSERT_TRUE(ScriptedPeer::readFrame(fd, type, payload)); // Hello
            const QByteArray serverNonce(32, 'S');
            ScriptedPeer::writeFrame(fd, kChallenge, serverNonce);
            ASSERT_TRUE(ScriptedPeer::readFrame(fd, type, payload));
            ASSERT_EQ(type, kProof);
            const QByteArray clientNonce = payload.left(32);
            recordedWelcome = QByteArray("\xE8\x03\x00\x00", 4) + // 1000 ms
                              hmac(pwd, "K3SDK server proof" + clientNonce + serverNonce + login);
            ScriptedPeer::writeFrame(fd, kWelcome, recordedWelcome);
            ScriptedPeer::waitForHangUp(fd);
        },
        [&](int fd) { // an impostor replaying what it recorded, without a challenge
            std::uint8_t type = 0;
            QByteArray payload;
            if (ScriptedPeer::readFrame(fd, type, payload))
                ScriptedPeer::writeFrame(fd, kWelcome, recordedWelcome);
            ScriptedPeer::waitForHangUp(fd);
        },
    });
    auto cfg = busConfig(peer.port(), login.toStdString());
    cfg->SetStringValue("safe", "safe_level", "pwd");
    cfg->SetStringValue("safe", "comm_pwd", pwd.constData());
    RecordingCallback cb;
    auto c = NewConnection(*cfg);
    c->AttachCallback(&cb);
    ASSERT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    c->Close();

    EXPECT_EQ(c->Connect(3000), ErrServerUnverified);
    EXPECT_FALSE(c->GetStatus() & StatusReady);
    EXPECT_EQ(cb.connectedCount(), 1);
}
