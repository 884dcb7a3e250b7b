#pragma once
// The certificate library CVICA.so beside the program, as the client uses it. The client
// registers the window that receives the library's notices and gets a factory of checker
// objects; a checker lists the certificate kinds and verifies one kind's private-key
// password. Every text is GBK and NUL-terminated; each buffer is zero-filled by the caller
// and passed with its usable length (one less than its size).
//
// Notices, posted to the registered window as WindowMessageEvent (comm/WindowMessages.h):
//   0xB6C, wParam 2009, lParam 1: wrong private-key password;
//   0xB6D, wParam 2010, lParam days: the certificate stays valid this many days.

#include <cstdint>

extern "C" {

struct CvicaChecker;

struct CvicaCheckerOps {
    // Operation 1: kind names separated by ";" into buffer, their number into count.
    std::int32_t (*ListKinds)(CvicaChecker* self, char* buffer, std::int32_t bufferLength, std::int32_t* count);
    // Operation 2: 1 verified, 0 refused (message may say why).
    std::int32_t (*Verify)(CvicaChecker* self, std::int32_t kindIndex, const char* fundAccount,
                           std::int32_t fundAccountLength, const char* clientName, std::int32_t clientNameLength,
                           const char* password, std::int32_t passwordLength, char* message,
                           std::int32_t messageLength);
    void (*Release)(CvicaChecker* self);
};

struct CvicaChecker {
    const CvicaCheckerOps* ops;
};

struct CvicaFactory {
    // hintLabel: a QObject with a "text" property where the library may show hints, or null.
    CvicaChecker* (*CreateChecker)(CvicaFactory* self, void* hintLabel);
};

// window: the QObject that receives the notices, or null for none.
using RegCAInterfaceFn = CvicaFactory* (*)(void* window);
}

inline constexpr char kCvicaLibraryName[] = "CVICA";
inline constexpr char kCvicaEntryName[] = "RegCAInterface";
inline constexpr int kCvicaPasswordNotice = 0xB6C;
inline constexpr int kCvicaPasswordNoticeW = 2009;
inline constexpr int kCvicaExpiryNotice = 0xB6D;
inline constexpr int kCvicaExpiryNoticeW = 2010;
inline constexpr int kCvicaKindBufferBytes = 1025;
inline constexpr int kCvicaAccountBufferBytes = 101;
inline constexpr int kCvicaPasswordBufferBytes = 21;
inline constexpr int kCvicaMessageBufferBytes = 1024;
