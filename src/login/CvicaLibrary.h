#pragma once
// The certificate library as the client holds it: loaded by file name from the program's
// folder, one checker made through its factory, freed (checker, then library) at the end.

#include <QString>
#include <QStringList>
#include <memory>

class QLibrary;
class QObject;
struct CvicaChecker;

class TCvicaLibrary {
public:
    enum class LoadResult { Loaded, LibraryMissing, ExportMissing };
    struct Verdict {
        int Result = 0; // the library's answer: 1 verified, 0 refused
        QString Message;
    };

    TCvicaLibrary();
    ~TCvicaLibrary(); // frees the checker, then the library

    // CVICA.so of programFolder; window receives the notices, label the hints (either may be
    // null). Without a checker nothing is listed and nothing verified.
    LoadResult Load(const QString& programFolder, QObject* window, QObject* label);
    bool HasChecker() const { return checker_ != nullptr; }

    QStringList ListKinds() const;
    // Texts are cut to the library's buffers at a character boundary.
    Verdict Verify(int kindIndex, const QString& fundAccount, const QString& clientName, const QString& password) const;

    static QString LibraryPath(const QString& programFolder);

private:
    std::unique_ptr<QLibrary> library_;
    CvicaChecker* checker_ = nullptr;
};
