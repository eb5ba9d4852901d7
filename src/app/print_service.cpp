/*
 * Prints the view's results page and its optional plot pages, on paper or in a preview. The three
 * commands share one QPrinter, so what is chosen in one dialog still holds in the next. Printing
 * and preview both draw through PrintPage, which keeps their pages alike.
 */
#include "app/print_service.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <cmath>

#include "app/main_frame.h"
#include "app/qt_canvas.h"
#include "view/view.h"

PrintService::PrintService(CMainFrame& frame)
    : m_frame(frame), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Without an installed printer Qt prints to a PDF file; give it a name.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty())
        m_printer->setOutputFileName(QDir::home().filePath("kinovex.pdf"));
}

PrintService::~PrintService() = default;

int PrintService::PrintableWidthMm(const QPrinter& printer) {
    // Rounds down, so the page never counts on a part of a millimetre that is not there: 190.9
    // gives 190.
    return static_cast<int>(std::floor(printer.pageRect(QPrinter::Millimeter).width()));
}

bool PrintService::PrintPage(CVorView& view, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int widthMm = PrintableWidthMm(printer);
    {
        // The block ends the canvas before the next page starts, and its destructor undoes any
        // clip still set on the painter.
        PageCanvas page(painter, printer.resolution());
        view.OnPrint(page, widthMm);
    }
    // "Imprimir gráficas": the plots on a page of their own.
    for (int number = 2; number <= view.PrintPageCount(); ++number) {
        // Reached only when the view reports two pages or more. If the printer cannot start a
        // page, the painter is ended and the caller gets false.
        if (!printer.newPage()) {
            painter.end();
            return false;
        }
        PageCanvas page(painter, printer.resolution());
        view.OnPrintPlots(page, widthMm);
    }
    painter.end();
    return true;
}

void PrintService::OnFilePrint() {
    CVorView* view = m_frame.View();
    if (view == nullptr)
        return;
    QPrintDialog dialog(m_printer.get(), &m_frame);
    dialog.setMinMax(1, view->PrintPageCount());
    // Choosing pages is turned off because PrintPage draws them all.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintPage(*view, *m_printer))
        view->GetPlatform().MessageBox("No se puede imprimir");
}

void PrintService::OnFilePrintPreview() {
    CVorView* view = m_frame.View();
    if (view == nullptr)
        return;
    QPrintPreviewDialog preview(m_printer.get(), &m_frame);
    // The preview emits this whenever it needs its pages, for instance after a change of paper,
    // and passes the printer to draw on.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [view](QPrinter* printer) { PrintPage(*view, *printer); });
    preview.exec();
}

// The dialog changes m_printer itself, so the settings serve the next print or preview.
void PrintService::OnFilePrintSetup() {
    QPageSetupDialog dialog(m_printer.get(), &m_frame);
    dialog.exec();
}
