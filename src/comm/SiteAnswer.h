#pragma once
// The site's answer read one way for the login dialog and the site switch. The answer is
// the scrambled text of the expanded payload; unscrambled it is split at "#" into rows.
// Row 0 is "FALSE" for a refused client version, or ";"-separated server fields.
//
// The parse never fails silently: its verdict tells whether the answer names servers that
// can be connected. Passwords of the channel security fields are secrets: never log them.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class SiteAnswerVerdict {
    Servers,    // row 0 names a usable trade server and a usable push server
    Refused,    // row 0 is "FALSE": the client's version is not accepted
    Empty,      // nothing but blanks after unscrambling
    Unreadable, // not a text that the scrambler made
    NoServer,   // row 0 lacks an address, or a port from 1 to 65535, for a server
};

struct SiteServerAddress {
    QString name;
    QString address;
    int port = 0; // 0 when the field is no decimal number or too large for one

    bool usable() const { return !address.isEmpty() && port >= 1 && port <= 65535; }
};

struct SiteChannelSecurity {
    QString safeLevel;
    QString commPassword;
    QString certFile;
    QString certPassword;
};

// Rows of a normal answer after row 0. Missing rows (an answer may end early) read as absent.
enum class SiteAnswerRow : int {
    ClientAddress = 2, // the client's address as the site sees it
    CfmmcUrl = 3,
    CfmmcAutoLogin = 4,
    MonthBillQueryType = 5,
    FeatureFlags = 6,
    MoveHint = 7,
    UpdateType = 8,
    UpdateAddress = 9,
    UseConfirmCode = 10,
    VersionInfo = 11, // ";"-separated, field 0 the update mode
    ConfirmCodeType = 12,
    AppointmentMenu = 13,
    HistoryQueryMenu = 14,
    ReverseOpen = 16,
    UnifiedAuth = 17,
    RiskRatioInverted = 19,
    ComponentVersions = 20,
    RiskTextS = 21,
    RiskTextT = 22,
    AgentClientMenu = 23,
};

struct SiteRefusal {
    enum class Kind { Outright, UpdateOffered, Other }; // row 2: "0", "1", anything else
    Kind kind = Kind::Other;
    std::optional<QString> lowestVersion; // row 1
    std::optional<QString> updateType;    // row 3
    std::optional<QString> updateAddress; // row 4
};

struct SiteAnswer {
    SiteAnswerVerdict verdict = SiteAnswerVerdict::Empty;
    // Filled whenever row 0 is not "FALSE", also for NoServer, so a caller can say what was wrong.
    SiteServerAddress trade;
    SiteServerAddress push;
    SiteChannelSecurity tradeSecurity;
    SiteChannelSecurity pushSecurity;
    SiteRefusal refusal; // meaningful for Refused only
    QStringList rows;    // every row, trimmed

    std::optional<QString> row(SiteAnswerRow which) const;
    // The row is present and is "1".
    bool isOn(SiteAnswerRow which) const;
    // Field 0 of the version information row.
    std::optional<QString> updateMode() const;
};

// Parses the scrambled answer text (as expandAnswerPayload gives it).
SiteAnswer parseSiteAnswer(QByteArrayView scrambledText);

// Parses an answer already unscrambled (GBK bytes).
SiteAnswer parsePlainSiteAnswer(QByteArrayView plainText);
