#pragma once
// The one start record of the module plug-ins (TDLLInitParam with its text pool) and the
// login record they are loaded with. A module may keep both pointers for its lifetime, so
// they never move: every refresh before a load writes the records in place, and the pool's
// memory is kept from one refresh to the next. GUI thread only.

#include "PluginRecords.h"

#include <QByteArray>
#include <QList>

class TModuleStartRecord {
public:
    TModuleStartRecord();
    TModuleStartRecord(const TModuleStartRecord&) = delete;
    TModuleStartRecord& operator=(const TModuleStartRecord&) = delete;

    // Writes the records afresh in place and gives their (unchanged) addresses.
    const TDLLInitParam* Refresh(const TDLLInitSource& source);
    void RefreshLogin(const TLoginInfo& login) { login_ = login; }

    const TDLLInitParam* Init() const { return reinterpret_cast<const TDLLInitParam*>(buffer_.constData()); }
    const TLoginInfo* Login() const { return &login_; }
    std::int32_t InitSize() const { return size_; }

private:
    QByteArray buffer_;
    QList<QByteArray> retired_; // earlier buffers a module may still point into
    std::int32_t size_ = 0;
    TLoginInfo login_;
};
