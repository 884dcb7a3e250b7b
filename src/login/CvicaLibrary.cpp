#include "CvicaLibrary.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/cvica/CVICA.h"

#include <QLibrary>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

template <std::size_t N>
std::array<char, N> field(const QString& text) {
    std::array<char, N> buffer{};
    const QByteArray bytes = gbk::encodeCut(text, qsizetype(N - 1));
    std::memcpy(buffer.data(), bytes.constData(), std::size_t(bytes.size()));
    return buffer;
}

QString fieldText(const char* buffer, std::size_t size) {
    return gbk::decode(QByteArrayView(buffer, qsizetype(::strnlen(buffer, size))));
}

} // namespace

TCvicaLibrary::TCvicaLibrary() = default;

TCvicaLibrary::~TCvicaLibrary() {
    if (checker_)
        checker_->ops->Release(checker_);
    checker_ = nullptr;
    if (library_ && library_->isLoaded())
        library_->unload();
}

QString TCvicaLibrary::LibraryPath(const QString& programFolder) {
    return programFolder + QLatin1Char('/') + QLatin1String(kCvicaLibraryName) + QStringLiteral(".so");
}

TCvicaLibrary::LoadResult TCvicaLibrary::Load(const QString& programFolder, QObject* window, QObject* label) {
    library_ = std::make_unique<QLibrary>(LibraryPath(programFolder));
    if (!library_->load())
        return LoadResult::LibraryMissing;
    const auto reg = reinterpret_cast<RegCAInterfaceFn>(library_->resolve(kCvicaEntryName));
    if (!reg)
        return LoadResult::ExportMissing;
    if (CvicaFactory* factory = reg(window))
        checker_ = factory->CreateChecker(factory, label);
    return LoadResult::Loaded;
}

QStringList TCvicaLibrary::ListKinds() const {
    if (!checker_)
        return {};
    std::array<char, kCvicaKindBufferBytes> buffer{};
    std::int32_t count = 0;
    checker_->ops->ListKinds(checker_, buffer.data(), kCvicaKindBufferBytes - 1, &count);
    const QString text = fieldText(buffer.data(), buffer.size()).trimmed();
    QStringList kinds;
    // A count beyond what the buffer can hold is the library's fault, not a list to build.
    count = std::clamp(count, 0, kCvicaKindBufferBytes);
    for (int i = 0; i < count; ++i)
        kinds.append(TToolKit::GetDelimitedField(text, i, QLatin1Char(';')));
    return kinds;
}

TCvicaLibrary::Verdict TCvicaLibrary::Verify(int kindIndex, const QString& fundAccount, const QString& clientName,
                                             const QString& password) const {
    Verdict v;
    if (!checker_)
        return v;
    auto account = field<kCvicaAccountBufferBytes>(fundAccount);
    auto name = field<kCvicaAccountBufferBytes>(clientName);
    auto pass = field<kCvicaPasswordBufferBytes>(password);
    std::array<char, kCvicaMessageBufferBytes> message{};
    v.Result = checker_->ops->Verify(checker_, kindIndex, account.data(), kCvicaAccountBufferBytes - 1, name.data(),
                                     kCvicaAccountBufferBytes - 1, pass.data(), kCvicaPasswordBufferBytes - 1,
                                     message.data(), kCvicaMessageBufferBytes - 1);
    // The password never outlives the call in our buffers.
    std::memset(pass.data(), 0, pass.size());
    v.Message = fieldText(message.data(), message.size());
    return v;
}
