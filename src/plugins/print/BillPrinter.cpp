#include "BillPrinter.h"

#include "platform/Gbk.h"
#include "plugins/PluginInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace BillPrinter {

QString PdfPathOf(const QString& billPath) {
    const QFileInfo info(billPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

QString PrintBill(const QString& billPath, bool usePrinter) {
    QFile file(billPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = gbk::decode(file.readAll());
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

// The helper interface: the bill file named by parameter is printed before this returns.
extern "C" __attribute__((visibility("default"))) void DllRegisterServer(QWidget* owner, const char* parameter,
                                                                       std::intptr_t messageTag) {
    (void)owner;
    (void)messageTag;
    if (!parameter)
        return;
    try {
        BillPrinter::PrintBill(gbk::decode(QByteArray(parameter)));
    } catch (...) {
        // Nothing may cross back into the host.
    }
}
