// Printing of the results page: "Imprimir" through the print dialog,
// "Preview" through Qt's print preview and "Print Setup" through the page
// setup dialog, all on one printer kept for the run. The page itself is
// CVorView::OnPrint, drawn in twips on a Canvas over the printer.
#pragma once

#include <QPrinter>
#include <memory>

class CMainFrame;
class CVorView;

class PrintService {
public:
    explicit PrintService(CMainFrame& frame);
    ~PrintService();

    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();

    QPrinter& Printer() { return *m_printer; }

    // Draws the page of `view` on `printer` (a printer, a PDF file or the
    // preview). False when the printer cannot be painted on.
    static bool PrintPage(CVorView& view, QPrinter& printer);
    // The printable width in whole millimetres, as the page's scale uses it.
    static int PrintableWidthMm(const QPrinter& printer);

private:
    CMainFrame& m_frame;
    std::unique_ptr<QPrinter> m_printer;
};
