#include "BillPrinter.h"

#include "QuillmarkHelperInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QTextDocument>

namespace BillPrinter {

namespace {
// The client's GBK helper keeps its converters per thread, and a thread-local object with a
// destructor pins the library that holds it in memory until the thread ends: this library
// is freed right after each print, so it converts with a converter of its own.
QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
} // namespace

QString PdfPathOf(const QString& billPath) {
    const QFileInfo info(billPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

QString PrintBill(const QString& billPath, bool usePrinter) {
    QFile file(billPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = fromGbk(file.readAll());
    QPrinter printer(QPrinter::HighResolution);
    QString target;
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (usePrinter && !defaultPrinter.isNull()) {
        printer.setPrinterName(defaultPrinter.printerName());
        target = defaultPrinter.printerName();
    } else {
        target = PdfPathOf(billPath);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
    }
    printer.setDocName(QFileInfo(billPath).fileName());
    // The bill's columns are aligned with blanks: a fixed-width font keeps them so.
    QTextDocument document;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.print(&printer);
    return printer.printerState() == QPrinter::Error ? QString() : target;
}

} // namespace BillPrinter

using BillPrinter::fromGbk;

// The helper interface: the bill file named by parameter is printed before this returns.
extern "C" __attribute__((visibility("default"))) void DllRegisterServer(QWidget* owner, const char* parameter,
                                                                       std::intptr_t messageTag) {
    (void)owner;
    (void)messageTag;
    if (!parameter)
        return;
    try {
        BillPrinter::PrintBill(fromGbk(QByteArray(parameter)));
    } catch (...) {
        // Nothing may cross back into the host.
    }
}
