#pragma once

#include "report/forms/TPreviewHost.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class TPageStore;
class TPreviewControl;

// The print preview window ("Printvoorbeeld"): shows a report's pages while they are
// generated, zooms and leafs through them, prints them, sets up the printer and saves
// them as a PDF file. Created once at start and reused, so its zoom carries over from
// one preview to the next. Closing it releases the page store, which lets the waiting
// report return.
//
//   TFormPreview preview;
//   TPreviewHost::SetInstance(&preview);   // reports show their pages here
class TFormPreview : public QMainWindow, public TPreviewHost {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 713;
    static constexpr int DesignHeight = 382;

    explicit TFormPreview(QWidget *parent = nullptr);
    ~TFormPreview() override;

    // Attaches the page store and shows the window; pages may still be arriving.
    void ShowPreview(TPageStore &store) override;
    // The help button (hidden: no help is shipped).
    void SetHelpVisible(bool visible);

    // The file a PDF goes to; by default the file dialog asks. Empty: nothing is saved.
    std::function<QString(const QString &suggestedName)> ChoosePdfFile;

    // --- event handlers ---
    void SBPreviousClick();
    void SBNextClick();
    void SBMinZoomClick();
    void SBPlusZoomClick();
    void SBZoomWholePageClick();
    void SBZoomPageWidthClick();
    void ComboBoxZoomChange();
    void SBPrintClick();
    void SBPrintSetupClick();
    void SBSavePdfClick();
    void QRPreviewPageAvailable(int pageCount);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void UpdatePageButtons();
    void UpdateZoomButtons();
    void WriteStatus();
    void UpdateOutputButtons();
    void handle(const std::function<void()> &body);
    QToolButton *toolButton(const QString &name, const QString &hint, const QIcon &icon);

    TPreviewControl *QRPreview;
    QToolButton *SBPrevious;
    QToolButton *SBNext;
    QToolButton *SBMinZoom;
    QToolButton *SBPlusZoom;
    QToolButton *SBZoomWholePage;
    QToolButton *SBZoomPageWidth;
    QComboBox *ComboBoxZoom;
    QToolButton *SBSavePdf;
    QToolButton *SBPrintSetup;
    QToolButton *SBPrint;
    QPushButton *HelpBtn;
    QPushButton *CloseBtn;
    QLabel *StatusText;
    bool firstPage_ = false;
    // The paper the report prints on: its own, or what the printer set-up chose for it.
    QPageLayout reportLayout_;
    // The zoom box item whose zoom the pages show (-1: the box reads an item not applied).
    int zoomItemApplied_ = -1;
};

} // namespace kv
