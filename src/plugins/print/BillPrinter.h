#pragma once
// The printing helper's work, apart from its export so that it can be tested in-process:
// a bill file (GBK text, as the bill query writes it) laid out in a fixed-width font and
// printed on the default printer, or, where the machine has none, into a PDF file beside
// the bill ("bill.prn" gives "bill.pdf").

#include <QString>

namespace BillPrinter {

// The PDF file a bill is printed into when there is no printer.
QString PdfPathOf(const QString& billPath);

// Prints the bill; usePrinter false always writes the PDF. Gives where it went (the
// printer's name or the PDF's path), empty when the bill could not be read or printed.
QString PrintBill(const QString& billPath, bool usePrinter = true);

} // namespace BillPrinter
